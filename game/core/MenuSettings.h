#pragma once

#include <functional>

namespace game {

/// The main-menu controller's sound and vibration switches as the core services read them. Core sits below
/// the menu, so the menu controller installs its readers (its `EnableVoice` and `EnableShake` properties)
/// when it is created; until then, and after Reset, every switch reads on.
class MenuSettings {
public:
    /// Reader of the voice setting; empty reads on.
    static inline std::function<bool()> enableVoice;
    /// Reader of the vibration setting; empty reads on.
    static inline std::function<bool()> enableShake;

    /// The voice setting (interface sounds).
    static bool EnableVoice() { return !enableVoice || enableVoice(); }
    /// The vibration setting.
    static bool EnableShake() { return !enableShake || enableShake(); }
    /// Forgets the installed readers.
    static void Reset() {
        enableVoice = nullptr;
        enableShake = nullptr;
    }
};

}  // namespace game
