#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Collider;
class Mesh;
class Node;
}  // namespace engine

namespace game {

class Actor;
class Cover;
class DarkZone;
class GrassZone;
class LightZone;

/// The AI's and the motor's geometric helpers: angles, frame-rate independent smoothing, free-ray and
/// free-sphere tests, closest hits and covers, random unobstructed directions, segment math and the view
/// distance through dark, light and grass zones. Angles are in degrees; the horizontal angle of a vector
/// is its yaw, 0 along +z and positive toward +x, in -180..180. Everything runs on the main thread on
/// fixed buffers and allocates nothing per call (the zone lists grow once to the most zones met).
class Util {
public:
    /// Capacity of the shared overlap buffer.
    static constexpr int MaxColliders = 256;
    /// Capacity of the shared ray and sphere-cast buffer.
    static constexpr int MaxHits = 256;
    /// The overlap buffer every sphere query of the battle writes into (blasts, pulses, alerts, spawn
    /// clearing): at most 256 colliders are seen per query. A query overwrites what the previous one found,
    /// so a caller that may start another query while it walks its results (a hit that kills and explodes)
    /// copies them out first. Main thread only.
    static inline std::array<engine::Collider*, MaxColliders> Colliders{};
    /// The hit buffer the ray and sphere casts share (256; same rules as `Colliders`).
    static inline std::array<engine::RaycastHit, MaxHits> Hits{};

    /// The zone lists `GetViewDistance(position, ...)` fills.
    static std::vector<ComponentHandle<DarkZone>>& DarkZones();
    static std::vector<ComponentHandle<LightZone>>& LightZones();
    static std::vector<ComponentHandle<GrassZone>>& GrassZones();

    // --- angles and vectors ---
    /// Horizontal angle of v: the angle between (v.z, v.x) and (1, 0), negated when v.x < 0.
    static float HorizontalAngle(glm::vec3 v);
    /// (sin a, 0, cos a) for a = angle in radians.
    static glm::vec3 HorizontalVector(float angle);
    /// Angle between (horizontal length of v, v.y) and (1, 0); positive when v.y <= 0 (down).
    static float VerticalAngle(glm::vec3 v);
    /// (sin yaw, -sin pitch, cos yaw).
    static glm::vec3 Vector(float yaw, float pitch);
    /// Wraps the angle into -180..180 by adding or subtracting 360.
    static float ClampAngle(float angle);

    // --- smoothing (factor clamp(1 - e^(-2 speed dt), 0, 1), dt the frame time) ---
    static float Lerp(float a, float b, float speed);
    static glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float speed);
    static glm::quat Lerp(glm::quat a, glm::quat b, float speed);
    /// The updating forms take the value by pointer: beside the by-value forms a reference would make
    /// every call with a variable ambiguous.
    static void Lerp(float* value, float target, float speed);
    static void Lerp(glm::vec3* value, glm::vec3 target, float speed);
    /// a + d max(0, 1 - e^(-2 speed dt)) with d = b - a wrapped into -180..180.
    static float LerpAngle(float a, float b, float speed);
    static void LerpAngle(float* value, float target, float speed);
    /// Spherical interpolation of directions with the same factor.
    static glm::vec3 Slerp(glm::vec3 a, glm::vec3 b, float speed);
    static glm::quat Slerp(glm::quat a, glm::quat b, float speed);
    /// Moves value toward target by at most speed, never past it; nothing when speed <= 0.
    static void Move(float& value, float target, float speed);
    /// Moves value toward target by speed along the line; snaps onto it when closer than speed; nothing
    /// when speed <= 0 (a backward step would move away).
    static void Move(glm::vec3& value, glm::vec3 target, float speed);
    /// As the float Move, stepping the shortest way around.
    static void MoveAngle(float& angle, float target, float speed);

    // --- hierarchy, free ways ---
    /// True when parent is target's root, target itself or one of its ancestors.
    static bool InHiearchyOf(const engine::Node* target, const engine::Node* parent);
    /// True when a ray from origin along direction over distance (covers and obstacles, triggers too)
    /// meets nothing that stops it. Hits are taken in their returned order (nearest first): with
    /// coverIsFree a cover's trigger makes the way free at once, with actorIsFree so does a solid hit on a
    /// character; any other solid hit that is not target or below it blocks the way; other triggers are
    /// passed.
    static bool IsFree(const engine::Node* target, glm::vec3 origin, glm::vec3 direction, float distance,
                       bool coverIsFree, bool actorIsFree);
    /// True when the actor, moved from origin along direction over distance, runs into no other
    /// character: a sphere of its body radius swept at the middle of its body over the character layer.
    static bool IsFreeActorMove(glm::vec3 origin, glm::vec3 direction, float distance, const Actor* actor);
    /// A sphere of the actor's body radius cast from origin raised by that radius along direction over
    /// distance (character and scene layers, triggers ignored): true when every hit is the actor's own.
    /// Without an actor, or from or along no number, nothing can be vouched for: false.
    static bool IsSphereFree(const Actor* actor, glm::vec3 origin, glm::vec3 direction, float distance);
    /// Tests angle, then angle - k range/steps and angle + k range/steps for k = 1..steps, each with
    /// IsSphereFree along HorizontalVector; stores the first free one in angle and returns true.
    static bool TryUnobstructedAngle(const Actor* actor, glm::vec3 origin, float& angle, float range,
                                     float distance, int steps);
    /// For each try: while more than half of the tries remain a uniform angle in [current - range/2,
    /// current + range/2], afterwards one in [0, 360]; the first whose direction IsFree (covers not free,
    /// actors free). None free: a uniform angle in [0, 360].
    static float RandomUnobstructedAngle(const engine::Node* target, glm::vec3 origin, float current,
                                         float range, float distance, int tries);
    static float RandomUnobstructedAngle(const engine::Node* target, glm::vec3 origin, float distance,
                                         int tries);
    /// The nearest cover point (`Cover::ClosestPointTo(position, 0.3, 0.3)`) among the covers whose
    /// triggers lie within radius; false when there is none.
    static bool GetClosestCover(glm::vec3 position, float radius, Cover*& cover, glm::vec3& point);

    // --- segments ---
    /// The vector from point to the closest point of segment a-b (a for a degenerate segment).
    static glm::vec3 VectorToSegment(glm::vec3 point, glm::vec3 a, glm::vec3 b);
    static float DistanceToSegment(glm::vec3 point, glm::vec3 a, glm::vec3 b);
    /// The closest point of segment a-b to p measured in the horizontal plane; a when a-b has no
    /// horizontal length.
    static glm::vec3 FindClosestToPath(glm::vec3 a, glm::vec3 b, glm::vec3 p);
    /// The unclamped horizontal parameter of p's projection on a-b (0 for a degenerate segment).
    static float FindDeltaPath(glm::vec3 a, glm::vec3 b, glm::vec3 p);

    // --- sight through area markers (game/ai/UtilViewDistance.cpp) ---
    /// The sight range after the area markers: from viewDistance, every dark zone may lower it (the
    /// smallest wins), then every light zone may raise it (the largest wins), then every grass zone may
    /// lower it again. A zone's value is a distance or a multiple of viewDistance by its type; dark and
    /// grass zones have their alert value while alerted. Any list may be empty; a zone gone meanwhile
    /// counts for nothing, and so does one switched off or on an inactive object.
    static float GetViewDistance(float viewDistance, std::span<const ComponentHandle<DarkZone>> darkZones,
                                 std::span<const ComponentHandle<LightZone>> lightZones,
                                 std::span<const ComponentHandle<GrassZone>> grassZones, bool isAlerted);
    /// Collects the zones whose triggers overlap position on the zones layer into the zone lists, then
    /// applies the rule above.
    static float GetViewDistance(glm::vec3 position, float viewDistance, bool isAlerted);

    // --- closest hits (the hit point, or target when nothing was hit) ---
    /// Among solid hits of a ray from origin toward target (over their distance) not on ignore and
    /// farther than minDistance, the nearest.
    static glm::vec3 GetClosestHit(glm::vec3 origin, glm::vec3 target, float minDistance,
                                   const engine::Node* ignore, uint32_t layerMask);
    /// The same with the hit itself; false when nothing was hit.
    static bool GetClosestRaycastHit(glm::vec3 origin, glm::vec3 target, float minDistance,
                                     const engine::Node* ignore, uint32_t layerMask, engine::RaycastHit& hit);
    /// The same skipping actors entirely.
    static glm::vec3 GetClosestNonActorHit(glm::vec3 origin, glm::vec3 target, float minDistance,
                                           uint32_t layerMask);
    /// The same on the scene layers only.
    static glm::vec3 GetClosestStaticHit(glm::vec3 origin, glm::vec3 target, float minDistance);
    /// The same skipping actors of the given side.
    static glm::vec3 GetClosestHitIgnoreSide(glm::vec3 origin, glm::vec3 target, float minDistance, int side,
                                             uint32_t layerMask);

    // --- input, meshes ---
    /// With exactly two touches, the change of the distance between them in this frame; else 0.
    static float GetPinch();
    /// A new mesh with the source's vertices, uv channels, colours and normals, the given triangles and
    /// one sub-mesh.
    static std::unique_ptr<engine::Mesh> Clone(const engine::Mesh& mesh, std::span<const int> triangles);
};

}  // namespace game
