#pragma once

#include <vector>

namespace sdk {

/// Strength of one haptic impact.
enum class HapticImpact : int {
    Light = 1,
    Medium = 2,
    Heavy = 3,
};

/// The device's vibration motor. Headless, every impact is recorded in order so that tests can read what
/// the player would have felt.
class Haptics {
public:
    /// A short light tap.
    static void LightImpact();
    /// A medium tap.
    static void MediumImpact();
    /// A strong tap.
    static void HeavyImpact();
    /// One impact of the given strength.
    static void Impact(HapticImpact strength);

    /// The impacts emitted since the last Clear, oldest first.
    static const std::vector<HapticImpact>& Recorded();
    /// Forgets the recorded impacts.
    static void Clear();
};

}  // namespace sdk
