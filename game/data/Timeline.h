#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "game/data/AttackInfo.h"
#include "game/data/BulletInfo.h"

namespace game {

/// One authored attack of an attack timeline.
class Timeline {
public:
    /// Animation name.
    std::string AnimationName;
    /// Cool-down.
    float CD = 0.0f;
    /// Distance of use.
    float UseDistance = 0.0f;
    /// Duration.
    float Duration = 0.0f;
    /// Effect path.
    std::string EffectPath;
    /// Attack reach.
    game::AttackInfo Attack;
    /// Projectile.
    game::BulletInfo Bullet;
};

/// Reads a Timeline by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, Timeline& r);
/// Writes a Timeline as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const Timeline& r);

}  // namespace game
