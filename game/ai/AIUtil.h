#pragma once

#include <array>
#include <glm/vec3.hpp>

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

class Actor;

/// Target queries of the AI. So far the actor search the player's melee test uses; the sight and
/// threat queries come with the AI work.
class AIUtil {
public:
    /// Capacity of `Actors`.
    static constexpr int ActorCapacity = 128;
    /// At most this many colliders are examined by one search.
    static constexpr int ColliderCapacity = 512;

    /// The shared result array of `FindActors`.
    static std::array<Actor*, ActorCapacity> Actors;

    /// Fills `Actors` with the living actors whose colliders on the character or drone layers overlap the
    /// sphere of radius around position, skipping colliders on the object of ignore; an actor with several
    /// such colliders appears once per collider. Stops when the array is full; returns the count written.
    /// Allocates nothing.
    static int FindActors(glm::vec3 position, float radius, const engine::Node* ignore);

private:
    static std::array<engine::Collider*, ColliderCapacity> colliders_;
};

}  // namespace game
