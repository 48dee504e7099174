#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "game/data/DataEnums.h"

namespace game {

/// The optics of one scope id.
class ScopeInfo {
public:
    /// Field of view in degrees while scoped.
    float Fov = 0.0f;
    /// Camera offset while scoped.
    glm::vec3 AimOffset{0.0f, 0.0f, 0.0f};
    /// Optics behaviour.
    game::ScopeMode Mode{};
    /// Shake strength.
    float ShakeForce = 0.0f;
    /// Aim-lock speed.
    float LockSpeed = 0.0f;
};

/// Reads a ScopeInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, ScopeInfo& r);
/// Writes a ScopeInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const ScopeInfo& r);

}  // namespace game
