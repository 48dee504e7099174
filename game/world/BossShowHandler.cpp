/*
 * Times the boss entrance by polling the real-time clock each frame. `Init` stores the start and
 * hides the HUD, `Update` first brings up the overlay and later ends the show, and `isShowing`
 * keeps `Update` and `OnDestroy` idle outside it.
 */
#include "game/world/BossShowHandler.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

void SetHudActive(bool active) {
    if (GameMenu* menu = GameMenu::Instance)
        if (engine::Node* hud = menu->hudPanel.Get()) hud->SetActive(active);
}

}  // namespace

void BossShowHandler::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Life", Life);
    FieldReader::Read(fields, "UIGroup", UIGroup);
    FieldReader::Read(fields, "UIGroupStartTime", UIGroupStartTime);
}

void BossShowHandler::Init() {
    SetHudActive(false);
    startTime = engine::Time::RealTimeSinceStartup();
    isShowing = true;
    isUIShowing = false;
}

void BossShowHandler::Update() {
    if (!isShowing) return;
    const float elapsed = engine::Time::RealTimeSinceStartup() - startTime;
    // The end is tested before the overlay, so a long frame that passes both times closes the show
    // without flashing the overlay on.
    if (elapsed >= Life) {
        isShowing = false;
        if (GameWorld* world = GameWorld::Instance) world->IsBossShowing = false;
        GetNode()->SetActive(false);
        SetHudActive(true);
        return;
    }
    if (elapsed >= UIGroupStartTime && !isUIShowing) {
        if (engine::Node* overlay = UIGroup.Get()) overlay->SetActive(true);
        isUIShowing = true;
    }
}

void BossShowHandler::OnDestroy() {
    // After a normal end the world's flag is already cleared and is not touched again.
    if (!isShowing) return;
    isShowing = false;
    if (GameWorld* world = GameWorld::Instance) world->IsBossShowing = false;
}

}  // namespace game
