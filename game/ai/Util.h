#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <span>

#include "game/actors/ComponentHandle.h"

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

class Actor;
class DarkZone;
class GrassZone;
class LightZone;

/// The AI's geometric helpers. What the characters need so far: whether a way is free of covers,
/// obstacles or other characters. The angle, path and sight helpers come with the AI work.
class Util {
public:
    /// Capacity of the shared overlap buffer.
    static constexpr int MaxColliders = 256;
    /// The overlap buffer every sphere query of the battle writes into (blasts, pulses, alerts, spawn
    /// clearing): at most 256 colliders are seen per query. A query overwrites what the previous one found,
    /// so a caller that may start another query while it walks its results (a hit that kills and explodes)
    /// copies them out first. Main thread only.
    static inline std::array<engine::Collider*, MaxColliders> Colliders{};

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
    /// The sight range after the area markers (game/ai/UtilViewDistance.cpp): from viewDistance, every
    /// dark zone may lower it (the smallest wins), then every light zone may raise it (the largest wins),
    /// then every grass zone may lower it again. A zone's value is a distance or a multiple of
    /// viewDistance by its type; dark and grass zones have their alert value while alerted. Any list may
    /// be empty; a zone gone meanwhile counts for nothing.
    static float GetViewDistance(float viewDistance, std::span<const ComponentHandle<DarkZone>> darkZones,
                                 std::span<const ComponentHandle<LightZone>> lightZones,
                                 std::span<const ComponentHandle<GrassZone>> grassZones, bool isAlerted);
};

}  // namespace game
