#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <string>

#include "game/ai/FindType.h"

namespace engine {
class Collider;
}

namespace game {

class Actor;

/// The AI's target queries: a target of a kind inside a view cone, whether one actor lies in such a cone,
/// how many targets stand around a point, the area searches by sphere, box and sight cone, and a few
/// measures between two actors. Main thread only; nothing is allocated per query.
///
/// The cone search and the count take the characters around a point from the actor registry, in its
/// order: an actor is near when its own solid collider on the character layers touches the sphere. A
/// physics overlap there would walk every body-part trigger of every character around, which alone costs
/// more than a whole search may. The cone search runs its line checks last, nearest to forward first.
///
/// The area searches overlap the physics world into one shared buffer of 256 colliders (colliders past it
/// are not seen), ignoring triggers and inactive objects, and write their actors into the caller's buffer:
/// they return how many they wrote, never list one actor twice and stop when the buffer is full.
///
/// A missing battle world, player, forced target, actor or motor gives each query its "nothing" answer.
class ActorUtils {
public:
    /// Degrees to radians.
    static constexpr float AngleToRad = 0.017453292f;
    /// Capacity of the shared overlap buffer and of the cone search's candidates.
    static constexpr int MaxColliders = 256;

    /// The chosen target of the kind, or null.
    /// - `Player`: the first living forced target of the battle world in list order; without one the
    ///   current player unless it is transparent. No cone, distance or line test.
    /// - `ForcePlayer`: the current player.
    /// - `Enemy`, `Friend`, `PlayerAndFriend`: among the living characters of the kind near position
    ///   (within distance), the one accepted by `CheckTargetInAngleDistance` nearest to forward (on equal
    ///   angles the first in the registry).
    static Actor* FindTargetByAngleDistance(FindType type, glm::vec3 position, glm::vec3 forward, float angle,
                                            float distance, bool checkRayCast);

    /// True when the actor's head (its motor's head position) lies strictly within angle degrees of
    /// forward seen from position and within distance of it; with checkRayCast the line from position to
    /// the head on the fire-object layers (triggers ignored) must hit nothing outside the actor's own
    /// hierarchy. lessAngle is the head's angle when accepted, else angle. A null actor or one without a
    /// motor: false.
    static bool CheckTargetInAngleDistance(const Actor* actor, glm::vec3 position, glm::vec3 forward,
                                           float distance, float angle, bool checkRayCast, float& lessAngle);

    /// How many targets of the kind stand within distance of position (each actor once, however many
    /// colliders it has). `Player`: the living forced targets whose feet are within the distance when the
    /// list holds any, else 1 for a current player within it. `Enemy`, `Friend` (no player),
    /// `PlayerAndFriend` (not transparent): living characters of the kind overlapping the sphere.
    /// `ForcePlayer`: 0.
    static int FindTargetAmountByDistance(FindType type, glm::vec3 position, float distance);

    /// The actors overlapping the sphere whose object's tag is in tags and whose group is not
    /// ignoredGroupId (below 0: no group ignored), into out; returns the count.
    static int FindTargetsWithinSphere(glm::vec3 position, float distance, uint32_t layerMask,
                                       std::span<const std::string> tags, int ignoredGroupId,
                                       std::span<Actor*> out);
    /// The same for a box: forward and right span it from position (front ahead, back behind, width
    /// across, height centred on position's height), each side grown by the actor's body radius.
    static int FindTargetsWithinBox(uint32_t layerMask, std::span<const std::string> tags, int ignoredGroupId,
                                    glm::vec3 forward, glm::vec3 right, glm::vec3 position, float width,
                                    float height, float front, float back, std::span<Actor*> out);
    /// The same for a sight cone of angle degrees and distance along forward: its apex 1 + entityRadius
    /// behind position, nothing more than entityRadius / 2 behind position, and an actor standing on
    /// position (within its body radius) always in.
    static int FindTargetsWithinSight(uint32_t layerMask, std::span<const std::string> tags,
                                      int ignoredGroupId, glm::vec3 forward, glm::vec3 position, float angle,
                                      float distance, float entityRadius, std::span<Actor*> out);
    /// One actor of the sight search: the lowest layer first, then the least squared distance weighted by
    /// 1 + its cone angle in radians. With angle <= 0 or >= 360 every overlapping actor qualifies, by
    /// squared distance alone.
    static Actor* FindClosestTargetWithinSight(uint32_t layerMask, std::span<const std::string> tags,
                                               int ignoredGroupId, glm::vec3 forward, glm::vec3 position,
                                               float angle, float distance, float entityRadius);
    /// The living actor not of ignoredGroupId whose body position is nearest position (squared distance
    /// below 999), among those overlapping the sphere of maxDistance; empty tags apply no tag filter.
    static Actor* FindClosestetTarget(glm::vec3 position, float maxDistance, uint32_t layerMask,
                                      std::span<const std::string> tags, int ignoredGroupId);

    /// True when the agent's aim actor is missing or dead or lies farther than its body radius + range
    /// from the agent's body; a missing agent: true.
    static bool IsTargetInvaild(const Actor* agent, float range);
    /// True when the agent's aim actor is alive and within its body radius + range of the agent's body; a
    /// missing agent: false.
    static bool IsTargetRange(const Actor* agent, float range);
    /// Degrees between the agent's forward and the way to the target; 180 when either is missing.
    static float GetTargetAngle(const Actor* agent, const Actor* target);
    /// The distance between the two bodies less both body radii; infinity when either is missing.
    static float GetTargetRealDistance(const Actor* agent, const Actor* target);

private:
    /// A character the cone search found inside its cone, with its head and the head's angle.
    struct ConeCandidate {
        Actor* actor = nullptr;
        glm::vec3 head{0.0f};
        float angle = 0.0f;
    };

    /// The actor's head (its motor's head position) lies strictly within angle degrees of forward and
    /// within distance of position; head and headAngle are set whenever the actor has a motor.
    static bool HeadInCone(const Actor& actor, glm::vec3 position, glm::vec3 forward, float distance,
                           float angle, glm::vec3& head, float& headAngle);
    /// The actor's own solid collider is on the character layers and touches the sphere.
    static bool TouchesCharacterSphere(const Actor& actor, glm::vec3 position, float radius);
    /// The line from position to the actor's head on the fire-object layers (triggers ignored) meets
    /// nothing outside the actor's hierarchy.
    static bool IsLineClear(glm::vec3 position, glm::vec3 head, const Actor& actor);

    static std::array<engine::Collider*, MaxColliders> colliders_;
    /// The cone search's candidates, by angle.
    static std::array<ConeCandidate, MaxColliders> coneCandidates_;
};

}  // namespace game
