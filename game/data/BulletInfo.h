#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game {

/// Projectile of an authored attack.
class BulletInfo {
public:
    /// Spawn offset.
    glm::vec3 Offset{0.0f, 0.0f, 0.0f};
    /// Lifetime.
    float Life = 0.0f;
    /// Projectile template path.
    std::string PrefabPath;
    /// Speed.
    float Speed = 0.0f;
};

/// Reads a BulletInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BulletInfo& r);
/// Writes a BulletInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BulletInfo& r);

}  // namespace game
