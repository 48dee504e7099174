#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <string_view>

namespace game {

/// The player's look tuning: how many degrees a drag of one pixel turns the aim, how straight a drag must
/// be before its small component is dropped, and the pitch limit. Each setting is a float in the settings
/// store under its own name; a key the store lacks (the game writes none), or one holding another type,
/// reads as the default below. The defaults are built once, on first use, from the screen width of that
/// moment (`defaultFov` 75):
///
///   "YawAngleRate", "PitchAngleRate"                  75 / screen width (degrees per pixel)
///   "YawAngleRateScoping", "PitchAngleRateScoping"    75 / screen width x 0.5
///   "PitchAngleLimit"                                 90 (degrees, the whole range)
///   "IgnoreDeltaXOnDrag", "IgnoreDeltaYOnDrag"        0.1 (ratio of the small to the large component)
///   "FreePerspectiveX", "FreePerspectiveY"            50
///
/// A key not listed has the default 1. Reading allocates nothing once the defaults are built.
class SettingUtils {
public:
    static constexpr float defaultFov = 75.0f;

    /// The one instance (made on first use).
    static SettingUtils& Instance();

    /// Selects the scoping rates in `Delta2Angle`. Nothing in the game sets it.
    bool IsScoping = false;

    /// The built-in default of a key; 1 for a key without one.
    static float GetDefaultPrefsValue(std::string_view key);
    /// The stored float of the key, else its default.
    static float GetPrefsValue(std::string_view key);
    /// The stored value over the default.
    static float GetPrefsScale(std::string_view key);
    /// Stores default x scale under the key.
    static void SetPrefsScale(std::string_view key, float scale);

    /// (delta.y x pitchRate, delta.x x yawRate): pitch first, then yaw, in degrees.
    static glm::vec2 DoDelta2Angle(glm::vec2 delta, float yawRate, float pitchRate);
    /// `DoDelta2Angle` with the stored rates (the scoping ones while `IsScoping`).
    static glm::vec2 Delta2Angle(glm::vec2 delta);
    /// The dead zone of nearly straight drags: with both components clearly off 0, x becomes 0 when
    /// |x| / |y| <= limitX, otherwise y becomes 0 when |y| / |x| <= limitY. A delta with a component
    /// about 0 passes unchanged.
    static glm::vec2 DoGetDragDelta(glm::vec2 delta, float limitX, float limitY);
    /// `DoGetDragDelta` with "IgnoreDeltaXOnDrag" and "IgnoreDeltaYOnDrag".
    static glm::vec2 GetDragDelta(glm::vec2 delta);
    /// The pitch clamped to plus or minus half of "PitchAngleLimit".
    static float GetDragLimitAngle(float pitch);

    /// Builds the defaults again from the screen as it is now (tests that change the screen size).
    static void ResetDefaultsForTests();
};

}  // namespace game
