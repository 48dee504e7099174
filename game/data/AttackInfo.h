#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

/// Reach of an authored attack.
class AttackInfo {
public:
    /// Distance.
    float Distance = 0.0f;
    /// Angle.
    float Angle = 0.0f;
    /// Strength.
    float Strength = 0.0f;
};

/// Reads a AttackInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, AttackInfo& r);
/// Writes a AttackInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const AttackInfo& r);

}  // namespace game
