/*
 * Answers casts, overlap tests and collision settings for the current PhysicsWorld, which holds
 * the settings and collider lists used here. Code that only reads asks for it with Current(false)
 * and has a fixed answer when there is none, while the setters use Current(true). Ray and swept
 * casts go through CastRay and Sweep, which share CastLine for checking their input, and the All
 * variants collect through AllHits. Overlap tests build a temporary Bullet shape and hand it to
 * the world with a filter from MakeFilter. Changing which layers or colliders may touch ends in a
 * refilter, so that existing pairs follow the new rule.
 */
#include "engine/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/ActiveRagdoll.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/RagdollBalancer.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"

namespace engine {

namespace {

QueryFilter MakeFilter(const PhysicsWorld& world, uint32_t layerMask, QueryTriggers triggers) {
    // A value other than UseGlobal overrides the world's setting for this one query: Collide
    // includes triggers and anything else leaves them out.
    bool hit =
        triggers == QueryTriggers::UseGlobal ? world.queriesHitTriggers : triggers == QueryTriggers::Collide;
    return {layerMask, hit};
}

/// A cast's unit direction and length; false when there is nothing to cast (no room for a hit, a zero or
/// non-finite direction, a length not above 0, a start that is not finite).
bool CastLine(glm::vec3 origin, glm::vec3& direction, float& distance, std::span<RaycastHit> results) {
    // Direction and distance are changed in place, so callers must compute the end point after
    // this call. A direction of (0, 0, 5) becomes (0, 0, 1), and distance is not scaled by the
    // lost length.
    direction = UnitDirection(direction);
    // Written as !(distance > 0) so that NaN is refused too; distance <= 0 would let it through.
    if (results.empty() || direction == glm::vec3(0.0f) || !(distance > 0.0f) || !IsFinite(origin))
        return false;
    // An infinite distance passes the check above and is cut to kMaxCastDistance here, which lets
    // the end point be finite.
    distance = std::min(distance, Physics::kMaxCastDistance);
    // A start near the float's end may put the end past it.
    return IsFinite(origin + direction * distance);
}

// The size of results sets how many hits are wanted: one slot for Raycast, one per collider for
// RaycastAll. The return value is the number of hits, and 0 also stands for a missing world or
// refused input.
int CastRay(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
            QueryTriggers triggers, std::span<RaycastHit> results) {
    auto world = PhysicsWorld::Current(false);
    if (!world || !CastLine(origin, direction, maxDistance, results)) return 0;
    return world->RayCast(origin, origin + direction * maxDistance, MakeFilter(*world, layerMask, triggers),
                          results);
}

/// Sweeps a sphere (point1 == point2) or a capsule between the two cap centres.
int Sweep(glm::vec3 point1, glm::vec3 point2, float radius, glm::vec3 direction, float maxDistance,
          uint32_t layerMask, QueryTriggers triggers, std::span<RaycastHit> results) {
    auto world = PhysicsWorld::Current(false);
    // CastLine vets only point1, so point2 and its end are checked here. The end check has to come
    // after CastLine, which normalises direction and caps maxDistance. A radius of 0 is refused,
    // unlike in the overlap tests.
    if (!world || !CastLine(point1, direction, maxDistance, results) || !(radius > 0.0f) ||
        !IsFinite(radius) || !IsFinite(point2) || !IsFinite(point2 + direction * maxDistance))
        return 0;
    glm::vec3 axis = point2 - point1;
    float length = glm::length(axis);
    glm::vec3 center = (point1 + point2) * 0.5f;
    QueryFilter filter = MakeFilter(*world, layerMask, triggers);
    // Cap centres this close give no usable axis, and the division by length further down could
    // divide by zero, so the shape is swept as a sphere.
    if (length < 1e-6f) {
        btSphereShape sphere(radius);
        return world->ShapeCast(sphere, glm::quat(1, 0, 0, 0), center, center + direction * maxDistance,
                                filter, results);
    }
    // Bullet's capsule stands along Y, and its height is the distance between the cap centres, not
    // the full height. Points (0, 0, 0) and (2, 0, 0) with radius 0.5 give length 2, a full height
    // of 3, centre (1, 0, 0) and a rotation that turns Y to X.
    btCapsuleShape capsule(radius, length);
    glm::quat rotation = Quat::FromToRotation(glm::vec3(0, 1, 0), axis / length);
    return world->ShapeCast(capsule, rotation, center, center + direction * maxDistance, filter, results);
}

/// Every hit of a cast: gathered in the world's scratch buffer (room for one hit per collider), copied out.
template <typename Cast>
std::vector<RaycastHit> AllHits(Cast&& cast) {
    auto world = PhysicsWorld::Current(false);
    if (!world) return {};
    std::vector<RaycastHit>& scratch = world->scratchHits;
    // The buffer only grows, so later casts reuse its memory. It may be longer than the present
    // collider count, which is why the span below is cut to that count.
    if (scratch.size() < world->colliders.size()) scratch.resize(world->colliders.size());
    int count = cast(std::span<RaycastHit>(scratch.data(), world->colliders.size()));
    // Entries past count are leftovers of earlier casts, and the next call overwrites the buffer,
    // so the result must not refer to it.
    return std::vector<RaycastHit>(scratch.begin(), scratch.begin() + count);
}

}  // namespace

void Physics::RegisterComponents() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<RigidBody>("RigidBody");
    ComponentRegistry::Register<FixedJoint>("FixedJoint");
    ComponentRegistry::Register<CharacterJoint>("CharacterJoint");
    ComponentRegistry::Register<ConfigurableJoint>("ConfigurableJoint");
    ComponentRegistry::Register<ActiveRagdoll>("ActiveRagdoll");
    ComponentRegistry::Register<RagdollBalancer>("RagdollBalancer");
}

glm::vec3 Physics::Gravity() {
    auto world = PhysicsWorld::Current(false);
    return world ? world->gravity : glm::vec3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(glm::vec3 gravity) {
    auto world = PhysicsWorld::Current(true);
    // Returning when the vector is refused keeps the stored gravity and Bullet's own copy equal.
    if (!world || !AssignFinite(world->gravity, gravity, world.get(), "Physics", "gravity")) return;
    world->world.setGravity(ToBt(gravity));
    // Bullet does not move a sleeping body, so one at rest under the old gravity would stay where
    // it is. Bodies that do not use gravity are not disturbed.
    for (RigidBody* body : world->bodies) {
        if (body->UseGravity()) body->WakeUp();
    }
}

bool Physics::QueriesHitTriggers() {
    auto world = PhysicsWorld::Current(false);
    return world ? world->queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    if (auto world = PhysicsWorld::Current(true)) world->queriesHitTriggers = hit;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    auto world = PhysicsWorld::Current(true);
    // Layers out of range change nothing here, whereas the getters clamp them. Shifting a 32-bit
    // value by 32 or more, or by a negative count, is undefined.
    if (!world || layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    // Leaves before RefilterAll when nothing would change, which spares making the pairs again.
    if (GetIgnoreLayerCollision(layer1, layer2) == ignore) return;
    if (ignore) {
        // The matrix stays symmetric: ignoring layers 3 and 5 clears bit 5 of row 3 and bit 3 of
        // row 5, so GetIgnoreLayerCollision needs to read only one row.
        world->layerMatrix[layer1] &= ~(1u << layer2);
        world->layerMatrix[layer2] &= ~(1u << layer1);
    } else {
        world->layerMatrix[layer1] |= 1u << layer2;
        world->layerMatrix[layer2] |= 1u << layer1;
    }
    // Pairs are made again under the new rule: an old contact must not go on holding bodies apart.
    world->RefilterAll();
}

void Physics::IgnoreLayerCollision(std::string_view layer1, std::string_view layer2, bool ignore) {
    int a = LayerMask::NameToLayer(layer1);
    int b = LayerMask::NameToLayer(layer2);
    // When both names are unknown, only layer1 is reported.
    if (a < 0 || b < 0) {
        Log::Error("IgnoreLayerCollision: no layer is named '{}'", a < 0 ? layer1 : layer2);
        return;
    }
    IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // A set bit means that the layers collide, so the answer is its inverse. Layers are clamped to
    // 0 to 31: asking for layer 40 reads layer 31.
    return ((GetLayerCollisionMask(layer1) >> std::clamp(layer2, 0, 31)) & 1u) == 0;
}

uint32_t Physics::GetLayerCollisionMask(int layer) {
    auto world = PhysicsWorld::Current(false);
    return world ? world->layerMatrix[std::clamp(layer, 0, 31)] : kAllLayers;
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto world = PhysicsWorld::Current(true);
    if (!world || &a == &b) return;
    uint64_t key = PhysicsWorld::PairKey(a, b);
    auto& pairs = world->ignoredPairs;
    // ignoredPairs is kept sorted by inserting at the lower bound, and the binary search in
    // GetIgnoreCollision depends on that order. The iterator serves both as the test for presence
    // and as the place to insert or erase, so the vector must not change in between.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key);
    bool present = it != pairs.end() && *it == key;
    // Inserting only when the key is absent keeps it unique, so a single erase is enough to lift
    // the rule.
    if (ignore == present) return;
    if (ignore) {
        pairs.insert(it, key);
    } else {
        pairs.erase(it);
    }
    // Refiltered only after the list has changed, so that the new rule is the one applied to both
    // colliders.
    world->Refilter(a);
    world->Refilter(b);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    auto world = PhysicsWorld::Current(false);
    return world && std::binary_search(world->ignoredPairs.begin(), world->ignoredPairs.end(),
                                       PhysicsWorld::PairKey(a, b));
}

void Physics::SyncTransforms() {
    if (auto world = PhysicsWorld::Current(false)) world->SyncTransforms();
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    // The hit lands in a local first, so the caller's hit keeps its old value on a miss.
    RaycastHit found;
    if (CastRay(origin, direction, maxDistance, layerMask, triggers, {&found, 1}) == 0) return false;
    hit = found;
    return true;
}

bool Physics::Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

// Empty when there is no world or the cast is refused. With no colliders the span has no room,
// which CastLine refuses as well.
std::vector<RaycastHit> Physics::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggers triggers) {
    return AllHits([&](std::span<RaycastHit> hits) {
        return CastRay(origin, direction, maxDistance, layerMask, triggers, hits);
    });
}

int Physics::RaycastNonAlloc(glm::vec3 origin, glm::vec3 direction, std::span<RaycastHit> results,
                             float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    return CastRay(origin, direction, maxDistance, layerMask, triggers, results);
}

bool Physics::Linecast(glm::vec3 start, glm::vec3 end, RaycastHit& hit, uint32_t layerMask,
                       QueryTriggers triggers) {
    // The difference goes in unnormalised because CastLine normalises it: (0, 0, 0) to (0, 0, 4)
    // casts along (0, 0, 1) for 4 units. Equal points give a zero direction and so no hit.
    return Raycast(start, end - start, hit, glm::length(end - start), layerMask, triggers);
}

bool Physics::Linecast(glm::vec3 start, glm::vec3 end, uint32_t layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, triggers);
}

bool Physics::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    RaycastHit found;
    // The origin serves as both cap centres, which gives length 0 and sends Sweep down its sphere
    // branch.
    if (Sweep(origin, origin, radius, direction, maxDistance, layerMask, triggers, {&found, 1}) == 0)
        return false;
    hit = found;
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                               float maxDistance, uint32_t layerMask,
                                               QueryTriggers triggers) {
    return AllHits([&](std::span<RaycastHit> hits) {
        return Sweep(origin, origin, radius, direction, maxDistance, layerMask, triggers, hits);
    });
}

int Physics::SphereCastNonAlloc(glm::vec3 origin, float radius, glm::vec3 direction,
                                std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                                QueryTriggers triggers) {
    return Sweep(origin, origin, radius, direction, maxDistance, layerMask, triggers, results);
}

bool Physics::CapsuleCast(glm::vec3 point1, glm::vec3 point2, float radius, glm::vec3 direction,
                          RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    RaycastHit found;
    if (Sweep(point1, point2, radius, direction, maxDistance, layerMask, triggers, {&found, 1}) == 0)
        return false;
    hit = found;
    return true;
}

std::vector<RaycastHit> Physics::CapsuleCastAll(glm::vec3 point1, glm::vec3 point2, float radius,
                                                glm::vec3 direction, float maxDistance, uint32_t layerMask,
                                                QueryTriggers triggers) {
    return AllHits([&](std::span<RaycastHit> hits) {
        return Sweep(point1, point2, radius, direction, maxDistance, layerMask, triggers, hits);
    });
}

int Physics::OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results,
                                   uint32_t layerMask, QueryTriggers triggers) {
    auto world = PhysicsWorld::Current(false);
    if (!world || !(radius >= 0.0f) || !IsFinite(radius) || !IsFinite(center)) return 0;
    // A radius of 0 is accepted and acts as a point test, raised to 1e-6 so that the shape has
    // some size. Negative and NaN radii have already failed the >= test.
    btSphereShape sphere(std::max(radius, 1e-6f));
    return world->Overlap(sphere, center, glm::quat(1, 0, 0, 0), MakeFilter(*world, layerMask, triggers),
                          results);
}

int Physics::OverlapCapsuleNonAlloc(glm::vec3 point0, glm::vec3 point1, float radius,
                                    std::span<Collider*> results, uint32_t layerMask,
                                    QueryTriggers triggers) {
    auto world = PhysicsWorld::Current(false);
    if (!world || !(radius >= 0.0f) || !IsFinite(radius) || !IsFinite(point0) || !IsFinite(point1)) return 0;
    glm::vec3 axis = point1 - point0;
    float length = glm::length(axis);
    // Finite points can lie so far apart that their distance overflows to infinity, and dividing
    // by that would lose the axis.
    if (!IsFinite(length)) return 0;
    // There is no axis to turn the capsule to, so a sphere at point0 stands in; it misses less
    // than 1e-6 of the capsule's length.
    if (length < 1e-6f) return OverlapSphereNonAlloc(point0, radius, results, layerMask, triggers);
    btCapsuleShape capsule(std::max(radius, 1e-6f), length);
    glm::quat rotation = Quat::FromToRotation(glm::vec3(0, 1, 0), axis / length);
    // Bullet centres a capsule on its origin, hence the midpoint of the two cap centres.
    return world->Overlap(capsule, (point0 + point1) * 0.5f, rotation,
                          MakeFilter(*world, layerMask, triggers), results);
}

int Physics::OverlapBoxNonAlloc(glm::vec3 center, glm::vec3 halfExtents, std::span<Collider*> results,
                                glm::quat rotation, uint32_t layerMask, QueryTriggers triggers) {
    auto world = PhysicsWorld::Current(false);
    if (!world) return 0;
    // An infinite extent would be kept in the shape limits and find whatever lies near.
    if (!IsFinite(center) || !IsFinite(halfExtents) || !IsFinite(rotation)) {
        WarnNonFinite(world.get(), "Physics", "overlapBox");
        return 0;
    }
    ColliderShape shape;
    // Negative extents count by their size: (-1, 2, 3) becomes (1, 2, 3). The centre and rotation
    // go to Overlap instead of the shape, whose other fields keep their defaults.
    shape.halfExtents = glm::abs(halfExtents);
    ShapeStorage storage;
    btConvexShape* box = PhysicsWorld::BuildShape(shape, storage);
    int count = world->Overlap(*box, center, rotation, MakeFilter(*world, layerMask, triggers), results);
    // The shape lives inside storage, so its destructor is run by hand and nothing is deleted.
    // This has to wait until Overlap is done with it.
    box->~btConvexShape();
    return count;
}

bool Physics::CheckSphere(glm::vec3 center, float radius, uint32_t layerMask, QueryTriggers triggers) {
    auto world = PhysicsWorld::Current(false);
    if (!world || !(radius >= 0.0f) || !IsFinite(radius) || !IsFinite(center)) return false;
    btSphereShape sphere(std::max(radius, 1e-6f));
    // One slot is enough, since only a count above 0 matters.
    Collider* found = nullptr;
    return world->Overlap(sphere, center, glm::quat(1, 0, 0, 0), MakeFilter(*world, layerMask, triggers),
                          {&found, 1}, true) > 0;
}

bool Physics::ComputePenetration(const Collider& a, glm::vec3 positionA, glm::quat rotationA,
                                 const Collider& b, glm::vec3 positionB, glm::quat rotationB,
                                 glm::vec3& direction, float& distance) {
    ShapeStorage storageA, storageB;
    // Position and rotation are the caller's and only the scale is read from the node, so a pose
    // can be tested without moving the node. Taking the absolute value drops the sign of a
    // mirrored scale.
    ColliderShape shapeA = a.ShapeAt(positionA, rotationA, glm::abs(a.GetNode()->LossyScale()));
    ColliderShape shapeB = b.ShapeAt(positionB, rotationB, glm::abs(b.GetNode()->LossyScale()));
    btConvexShape* convexA = PhysicsWorld::BuildShape(shapeA, storageA);
    btConvexShape* convexB = PhysicsWorld::BuildShape(shapeB, storageB);
    // The transforms take the centre and rotation that ShapeAt worked out, not the caller's pose
    // directly.
    btTransform ta = ToBt(shapeA.center, shapeA.rotation);
    btTransform tb = ToBt(shapeB.center, shapeB.rotation);
    btGjkEpaSolver2::sResults results;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    // Shapes with the same centre give a zero vector, which is no direction to start the search
    // from, so up is used.
    if (guess.fuzzyZero()) guess.setValue(0, 1, 0);
    bool penetrating = btGjkEpaSolver2::Penetration(convexA, ta, convexB, tb, guess, results, true);
    // Both shapes are destroyed before the first return below, so no path skips it; results holds
    // its points by value and stays usable.
    convexA->~btConvexShape();
    convexB->~btConvexShape();
    if (!penetrating) return false;
    // The witnesses are the deepest points of each shape in the other; a moves from its own to b's.
    btVector3 move = results.witnesses[1] - results.witnesses[0];
    distance = move.length();
    // A move this short has no reliable direction, and dividing by it could divide by zero, so it
    // counts as no penetration. A move of (0, 0.2, 0) gives distance 0.2 and direction (0, 1, 0).
    if (distance <= 1e-7f) return false;
    direction = ToGlm(move / distance);
    return true;
}

void Physics::ForEachStaticCollider(const std::function<void(Collider&)>& visit) {
    auto world = PhysicsWorld::Current(false);
    if (!world) return;
    world->SyncIfStale();
    // The visitor may disable or destroy colliders (even run the frame's destruction): they are listed
    // by identity and each is looked up again, and still static in the world, before it is visited.
    std::vector<ObjectId> statics;
    // A collider is static here when its impl_ has nothing attached. The list is complete before
    // the first visit, so colliders that the visitor adds are not visited in this pass.
    for (Collider* collider : world->colliders) {
        if (!collider->impl_->attached) statics.push_back(collider->Identity());
    }
    for (ObjectId id : statics) {
        auto* collider = static_cast<Collider*>(Object::Resolve(id));
        if (collider && collider->impl_ && !collider->impl_->attached) visit(*collider);
    }
}

uint64_t Physics::StaticCollidersVersion() {
    auto world = PhysicsWorld::Current(false);
    if (!world) return 0;
    // Synced before reading, as in ForEachStaticCollider, so that the version belongs to the same
    // state that function would walk.
    world->SyncIfStale();
    return world->staticVersion;
}

bool Physics::AnyMovingColliderIn(glm::vec3 min, glm::vec3 max, uint32_t layerMask, QueryTriggers triggers,
                                  const Node* ignore) {
    auto world = PhysicsWorld::Current(false);
    // The && keeps the null world from being dereferenced for the filter; without a world nothing
    // moves and the answer is false.
    return world && world->AnyMovingIn(min, max, MakeFilter(*world, layerMask, triggers), ignore);
}

int Physics::ColliderCount() {
    auto world = PhysicsWorld::Current(false);
    return world ? static_cast<int>(world->colliders.size()) : 0;
}

int Physics::PairCount() {
    auto world = PhysicsWorld::Current(false);
    // Bullet's cache counts pairs whose bounding boxes overlap, so the sum can exceed the number
    // of colliders that really touch.
    return world ? world->world.getPairCache()->getNumOverlappingPairs() + world->QueryPairCount() : 0;
}

}  // namespace engine
