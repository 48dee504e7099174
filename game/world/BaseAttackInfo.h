#pragma once

#include <glm/vec3.hpp>

#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A pooled record of one attack on a body part, read by `Actor::ApplyDamage`. The pool of these records
/// comes with the battle service hub's work.
struct BaseAttackInfo {
    /// Damage of the attack.
    int damage = 0;
    /// World point of the attack.
    glm::vec3 point{0.0f};
    /// Force of the attack.
    glm::vec3 force{0.0f};
    /// The attacking actor; may be none.
    ComponentHandle<Actor> sender;
};

}  // namespace game
