#pragma once

#include <glm/vec3.hpp>

namespace game {

class Actor;

/// The noise broadcast: what guns, melee weapons and `Alert` components make heard.
class Alerts {
public:
    /// Every AI listener active and enabled whose character has a collider on the character layers within
    /// range of the position, and whose own distance to it is below its `Hearing` x range, hears the alert
    /// once per such collider. Nothing for a range not above 0. It queries into the shared collider buffer
    /// and hands out from its own copy of the results, so a listener that queries again cannot change who
    /// hears it. When no listener is near enough to hear, it makes no query. Allocates nothing.
    static void Broadcast(glm::vec3 position, float range, bool isHostile, Actor* actor, bool isDirect);
};

}  // namespace game
