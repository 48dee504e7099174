#pragma once

#include <functional>
#include <string>

#include "game/core/Texts.h"

namespace game {

/// The layout of the game's one popup.
enum class MessageBoxType { Content = 0, Icon = 1 };

/// What the popup shows, made by the caller for one showing and raised with "EventShowMessageBox".
struct MessageBoxModel {
    game::MessageBoxType MessageBoxType = game::MessageBoxType::Content;
    std::string Title = Texts::String_Tips();
    /// The body of the Content layout.
    std::string Content;
    /// The picture and its caption of the Icon layout.
    std::string IconPath;
    std::string IconName;
    /// Run after the OK or the close button closed the popup (may be empty).
    std::function<void()> OKCallback;
    std::function<void()> CloseCallback;
};

}  // namespace game
