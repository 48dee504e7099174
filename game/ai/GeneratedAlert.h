#pragma once

#include <glm/vec3.hpp>

#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// An alert produced by a noise or an event (a shot, a blast, a swing), as the listeners of the enemy AI
/// hear it. An AI character's `AIAlertReceiver` wakes on a hostile one raised by another side.
struct GeneratedAlert {
    /// Where the noise was made.
    glm::vec3 Position{0.0f};
    /// How far it carries, in world units.
    float Range = 0.0f;
    bool IsHostile = false;
    /// The actor that caused it; may be none.
    ComponentHandle<game::Actor> Actor;
    /// The actor made the noise itself (not an object credited to it).
    bool IsDirect = false;
};

}  // namespace game
