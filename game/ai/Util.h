#pragma once

#include <glm/vec3.hpp>

namespace engine {
class Node;
}

namespace game {

class Actor;

/// The AI's geometric helpers. What the characters need so far: whether a way is free of covers,
/// obstacles or other characters. The angle, path and sight helpers come with the AI work.
class Util {
public:
    /// True when a ray from origin along direction over distance (covers and obstacles, triggers too)
    /// meets nothing that stops it. Hits are taken nearest first: with coverIsFree a cover's trigger makes
    /// the way free at once, with actorIsFree so does a solid hit on a character; any other solid hit
    /// that is not target or below it blocks the way; other triggers are passed.
    static bool IsFree(const engine::Node* target, glm::vec3 origin, glm::vec3 direction, float distance,
                       bool coverIsFree, bool actorIsFree);
    /// True when the actor, moved from origin along direction over distance, runs into no other
    /// character: a sphere of its body radius swept at the middle of its body over the character layer.
    static bool IsFreeActorMove(glm::vec3 origin, glm::vec3 direction, float distance, const Actor* actor);
    /// True when parent is target's root, target itself or one of its ancestors.
    static bool InHiearchyOf(const engine::Node* target, const engine::Node* parent);
};

}  // namespace game
