#pragma once

namespace game {

/// Haptic feedback: a pending level set by the shake requests and emitted by the main-menu controller's
/// tick (DoShake) through the device's haptics.
class ShakeManager {
public:
    /// The pending level: 0 none, 1 light, 2 medium, 3 heavy.
    static inline int ShakeType = 0;

    /// With vibration on, asks for a light pulse at the next tick (replacing an earlier request).
    static void LightShake();
    /// With vibration on, asks for a medium pulse at the next tick.
    static void MediumShake();
    /// With vibration on, asks for a heavy pulse at the next tick.
    static void HeavyShake();
    /// With vibration on, emits the pending pulse; then, whatever the setting, clears it.
    static void DoShake();
};

}  // namespace game
