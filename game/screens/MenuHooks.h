#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

namespace game {

/// What the side screens need of the main-menu controller, which sits above them: the controller installs
/// these when it is created (its `ImgDiamond` counter, `PayDiamond` and its `IsGDPRAgreed` flag). Until it
/// has, a screen that needs one writes "GameMenu not initialized!" and goes on without it.
class MenuHooks {
public:
    /// The menu's diamond counter, where flying diamonds end.
    static inline std::function<engine::Node*()> ImgDiamond;
    /// Adds (positive) or charges (negative) diamonds and reports it to analytics under the method.
    static inline std::function<void(int amount, const std::string& method)> PayDiamond;
    /// Sets the menu's data-consent flag (not saved in the profile).
    static inline std::function<void(bool agreed)> SetGDPRAgreed;

    /// Forgets the installed hooks.
    static void Reset() {
        ImgDiamond = nullptr;
        PayDiamond = nullptr;
        SetGDPRAgreed = nullptr;
    }
};

}  // namespace game
