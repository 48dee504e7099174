#pragma once

#include <array>
#include <glm/vec3.hpp>

namespace engine {
class Collider;
class NavMeshPath;
class Node;
}  // namespace engine

namespace game {

class Actor;
class Cover;

/// The AI's searches and tests around a point: actors near it, the navigation mesh, sight, obstruction,
/// threat angles against a cover and free cover positions. Navigation queries use all areas. Results of
/// actor searches live in `Actors` until the next search, so a caller copies what it keeps. Main thread
/// only; nothing is allocated per call.
class AIUtil {
public:
    /// Capacity of `Actors`.
    static constexpr int ActorCapacity = 128;
    /// At most this many colliders are examined by one search.
    static constexpr int ColliderCapacity = 512;

    /// The shared result array of the actor searches.
    static std::array<Actor*, ActorCapacity> Actors;

    /// Fills `Actors` with the living actors whose colliders on the character or drone layers (triggers
    /// too) overlap the sphere of radius around position, skipping colliders on the object of ignore; an
    /// actor with several such colliders appears once per collider. Stops when the array is full; returns
    /// the count written.
    static int FindActors(glm::vec3 position, float radius, const engine::Node* ignore);
    /// The same without the alive test.
    static int FindActorsIncludingDead(glm::vec3 position, float radius, const engine::Node* ignore);
    /// The nearest actor (by position) among those of the corresponding search, or none.
    static Actor* FindClosestActor(glm::vec3 position, float radius, const engine::Node* ignore);
    static Actor* FindClosestActorIncludingDead(glm::vec3 position, float radius, const engine::Node* ignore);

    /// A navmesh ray from a to b hits an edge (false without a navmesh).
    static bool IsNavigationBlocked(glm::vec3 a, glm::vec3 b);
    /// Samples the nearest navmesh point within 3 of p; on success replaces p and returns true.
    static bool GetClosestStandablePosition(glm::vec3& p);
    /// A navmesh point exists within 0.2 of p.
    static bool IsPositionOnNavMesh(glm::vec3 p);
    /// Moves a and b to their closest standable positions, clears the path's corners and computes a path
    /// from a to b into it; whether one was found (its status may still be partial).
    static bool Path(engine::NavMeshPath& path, glm::vec3 a, glm::vec3 b);

    /// From the actor's standing head to target: false beyond viewDistance or outside half the field of
    /// view of its head direction; at minObstructionDistance or more with checkObstacles, true only when
    /// the line is not obstructed. False without an actor or for a target that is not a number.
    static bool IsInSight(const Actor* actor, glm::vec3 target, float viewDistance, float fieldOfView,
                          float minObstructionDistance, bool checkObstacles);
    /// A ray from `from` toward `to` over their distance on the scene layers (triggers ignored) hits
    /// something 0.5 or more short of `to`.
    static bool IsObstructed(glm::vec3 from, glm::vec3 to);
    /// The angle between normalised (to - from) and the cover's Forward is at most the tall limit for a
    /// tall cover, the low limit for a low one.
    static bool IsGoodAngle(float maxTallAngle, float maxLowAngle, const Cover* cover, glm::vec3 from,
                            glm::vec3 to, bool isTall);
    /// No user of the cover other than ignore stands within threshold of position (exactly at the
    /// threshold occupies it). A user whose actor is gone holds no place; without a cover, false.
    static bool IsJustThisCoverPositionFree(const Cover* cover, glm::vec3 position, float threshold,
                                            const Actor* ignore);
    /// The previous test holds for the cover and for each of its neighbours (those it has).
    static bool IsCoverPositionFree(const Cover* cover, glm::vec3 position, float threshold,
                                    const Actor* ignore);

private:
    static std::array<engine::Collider*, ColliderCapacity> colliders_;
};

}  // namespace game
