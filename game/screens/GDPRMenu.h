#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/LinkText.h"

namespace game {

/// The data-consent screen: the start button records the player's consent and saves the profile, the
/// close button quits. The text's links (the user agreement "UA" and the privacy policy "PP") are heard
/// but open nothing.
class GDPRMenu : public engine::ComponentOf<GDPRMenu> {
public:
    GDPRMenu();

    /// The text with the named links.
    engine::Handle<engine::LinkText> TextLink;

    /// Subscribes OnClickLink to the text's link clicks.
    void Start() override;
    /// A link was clicked; "UA" and "PP" are known, and no link has an effect.
    void OnClickLink(const std::string& hrefName);
    /// Consent given: the SDKs hear of it, the menu's flag is set, the profile saved, the screen hidden.
    void OnClickStart();
    /// Consent refused: the screen hides and the application quits.
    void OnClickClose();

    /// Reads "TextLink" (a node reference).
    void Load(const nlohmann::json& fields);
};

}  // namespace game
