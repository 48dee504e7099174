#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// One queued summon of the battle world's summon queue.
struct SummonInfo {
    /// The actor id to summon.
    int Id = 0;
    /// The summoner (none once its object is gone).
    ComponentHandle<Actor> Master;
    glm::vec3 Pos{0.0f};
    glm::quat Rot{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
