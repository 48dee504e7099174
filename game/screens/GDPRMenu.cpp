/*
 * Handles the two outcomes of the consent screen. Agreeing tells the SDK helper, sets the menu's
 * flag through a hook, saves the profile and hides the screen. Closing records no answer and ends
 * the application.
 */
#include "game/screens/GDPRMenu.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/LinkText.h"
#include "game/core/Texts.h"
#include "game/core/ads/SDKHelper.h"
#include "game/data/profile/UserData.h"
#include "game/screens/MenuHooks.h"
#include "game/screens/ScreenSounds.h"

namespace game {

GDPRMenu::GDPRMenu() {
    RegisterMessage("OnClickStart", &GDPRMenu::OnClickStart);
    RegisterMessage("OnClickClose", &GDPRMenu::OnClickClose);
}

void GDPRMenu::Start() {
    if (engine::LinkText* text = TextLink.Get())
        text->onLinkClick.AddListener(*this, [this](const std::string& name) { OnClickLink(name); });
}

void GDPRMenu::OnClickLink(const std::string& hrefName) {
    // The agreement and the policy have no page in this build.
    if (hrefName == "UA" || hrefName == "PP") return;
}

void GDPRMenu::OnClickStart() {
    SDKHelper::SetPersonalizedAdAgree(true);
    SDKHelper::LogGdprAgree();
    // Calling an empty std::function throws, so the hook is tested first; it stays empty until the
    // menu controller installs it.
    if (MenuHooks::SetGDPRAgreed) {
        MenuHooks::SetGDPRAgreed(true);
    } else {
        engine::Log::Warning("GameMenu not initialized!");
    }
    // The save and the hiding run with or without the hook, so a missing menu does not leave the
    // player stuck on this screen.
    UserData::SaveUserData();
    GetNode()->SetActive(false);
}

void GDPRMenu::OnClickClose() {
    PlayScreenSound(Texts::SoundPathBtnMenuClose);
    GetNode()->SetActive(false);
    engine::Application::Quit();
}

void GDPRMenu::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "TextLink", TextLink);
}

}  // namespace game
