#pragma once

#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

/// Whether a query reports trigger colliders.
enum class QueryTriggers {
    /// As Physics::QueriesHitTriggers says (true by default).
    UseGlobal = 0,
    /// Triggers are skipped.
    Ignore = 1,
    /// Triggers are reported.
    Collide = 2,
};

/// The physics world of the current frame loop: settings, queries and the collision matrix. Every frame
/// loop has its own world (made when first needed); it steps in the loop's physics steps, after
/// FixedUpdate, and stands still while the time scale is 0. After each step the contact callbacks of
/// Component run: OnCollisionEnter/Stay/Exit between solid colliders when one has a dynamic body,
/// OnTriggerEnter/Stay/Exit when one is a trigger and one has a body (kinematic counts); both nodes'
/// enabled components receive them. A collider disabled or destroyed in a contact gets its exit at once.
///
/// Layer masks have bit n set for layer n (LayerMask::GetMask builds them from layer names). Queries see the
/// world as of the last physics step, frame start or SyncTransforms (node moves made since are seen from the
/// next frame). Results hold raw pointers: use them at once. Casts and overlaps into a caller's buffer keep
/// the nearest results when the buffer is too small (overlaps: nearest to the query's centre, nearest
/// first) and allocate nothing. A cast along a zero or non-finite direction, or from a non-finite start,
/// hits nothing; directions of any finite length work (see UnitDirection).
class Physics {
public:
    /// Every layer.
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    /// The longest cast; longer (and infinite) distances are shortened to it.
    static constexpr float kMaxCastDistance = 10000.0f;
    /// An unbounded cast distance.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Registers the physics component types with the component registry: "BoxCollider",
    /// "SphereCollider", "CapsuleCollider", "RigidBody", "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    /// "ActiveRagdoll", "RagdollBalancer".
    static void RegisterComponents();

    /// Gravity, (0, -9.81, 0) by default.
    static glm::vec3 Gravity();
    /// Sets gravity for every body of the world.
    static void SetGravity(glm::vec3 gravity);
    /// Whether queries with QueryTriggers::UseGlobal report triggers (true by default).
    static bool QueriesHitTriggers();
    /// Sets the trigger default of queries.
    static void SetQueriesHitTriggers(bool hit);
    /// Makes colliders on two layers pass through each other (or collide again).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    /// The same for two layers by name (LayerMask); an unknown name is refused with an error line.
    static void IgnoreLayerCollision(std::string_view layer1, std::string_view layer2, bool ignore = true);
    /// True when the two layers do not collide.
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    /// The mask of layers that collide with a layer.
    static uint32_t GetLayerCollisionMask(int layer);
    /// Makes two colliders pass through each other (or collide again). Forgotten when one leaves the world.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    /// True when the two colliders were told to ignore each other.
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);
    /// Brings the physics world up to date with node transforms changed since the last step.
    static void SyncTransforms();

    /// The nearest hit of a ray within maxDistance; false when nothing was hit.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The same for a Ray.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// True when the ray hits anything.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = kInfinity,
                        uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every hit of the ray, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The hits of the ray into results, nearest first; returns how many were written.
    static int RaycastNonAlloc(glm::vec3 origin, glm::vec3 direction, std::span<RaycastHit> results,
                               float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                               QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The nearest hit on the segment from start to end.
    static bool Linecast(glm::vec3 start, glm::vec3 end, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// True when the segment hits anything.
    static bool Linecast(glm::vec3 start, glm::vec3 end, uint32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The nearest hit of a sphere swept along direction.
    static bool SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit,
                           float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every hit of a swept sphere, nearest first.
    static std::vector<RaycastHit> SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                                 float maxDistance = kInfinity,
                                                 uint32_t layerMask = kAllLayers,
                                                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The hits of a swept sphere into results, nearest first.
    static int SphereCastNonAlloc(glm::vec3 origin, float radius, glm::vec3 direction,
                                  std::span<RaycastHit> results, float maxDistance = kInfinity,
                                  uint32_t layerMask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The nearest hit of a capsule (cap centres point1 and point2) swept along direction.
    static bool CapsuleCast(glm::vec3 point1, glm::vec3 point2, float radius, glm::vec3 direction,
                            RaycastHit& hit, float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every hit of a swept capsule, nearest first.
    static std::vector<RaycastHit> CapsuleCastAll(glm::vec3 point1, glm::vec3 point2, float radius,
                                                  glm::vec3 direction, float maxDistance = kInfinity,
                                                  uint32_t layerMask = kAllLayers,
                                                  QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Colliders touching a sphere, into results; returns how many were written.
    static int OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results,
                                     uint32_t layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Colliders touching a capsule (cap centres point0 and point1), into results.
    static int OverlapCapsuleNonAlloc(glm::vec3 point0, glm::vec3 point1, float radius,
                                      std::span<Collider*> results, uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Colliders touching a box (half extents, rotation), into results.
    static int OverlapBoxNonAlloc(glm::vec3 center, glm::vec3 halfExtents, std::span<Collider*> results,
                                  glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                  uint32_t layerMask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// True when any collider touches the sphere.
    static bool CheckSphere(glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Whether collider a, placed at positionA/rotationA, overlaps collider b at positionB/rotationB
    /// (each with its own centre and its node's scale); when it does, direction (unit) and distance tell
    /// how to move a to separate them.
    static bool ComputePenetration(const Collider& a, glm::vec3 positionA, glm::quat rotationA,
                                   const Collider& b, glm::vec3 positionB, glm::quat rotationB,
                                   glm::vec3& direction, float& distance);

    /// Calls visit for every collider in the world without a rigid body of its own or of an ancestor (the
    /// scene's fixed geometry), in the world's order. Navigation builds its mesh from these. The visitor may
    /// disable or destroy colliders: one gone (or no longer static) by its turn is skipped.
    static void ForEachStaticCollider(const std::function<void(Collider&)>& visit);
    /// A number that changes whenever the static colliders (those ForEachStaticCollider visits) change:
    /// one added, removed or disabled, resized, made a trigger or solid, or a collider that starts or stops
    /// being static (at once); one moved or put on another layer (when the world next takes in its nodes,
    /// as queries see the move). A query whose answer came from static colliders alone answers the same
    /// again while this holds, its collider's layer still passes and AnyMovingColliderIn finds nothing in
    /// its reach.
    static uint64_t StaticCollidersVersion();
    /// True when the world box of a collider that is not static (a body's, or one under a body) of the
    /// layers, triggers as the query takes them, meets the box min..max; colliders of ignore and its
    /// subtree do not count. A box that is not finite counts as meeting one.
    static bool AnyMovingColliderIn(glm::vec3 min, glm::vec3 max, uint32_t layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal,
                                    const Node* ignore = nullptr);
    /// Number of colliders in the world.
    static int ColliderCount();
    /// Number of collider pairs whose boxes overlap and that the pair rules let the world test for contact
    /// in its steps (as of the last step); pairs that can give nothing are never formed.
    static int PairCount();
};

}  // namespace engine
