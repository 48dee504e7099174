#include "engine/physics/GroundDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

constexpr const char* kOwner = "GroundDetection";
/// Height above the contact from which the face below it is probed, and the step onto that face.
constexpr float kProbeHeight = 0.02f;
constexpr float kProbeNudge = 0.005f;
/// Hits whose normal has less than this much of up are walls or ceilings met on the way, never ground.
constexpr float kLeastUpward = 0.01f;

/// Scratch room for the overlaps of every detector (main thread, one query at a time).
std::array<Collider*, 64> scratchColliders;

/// The capsule placed at a pose: the centres of its end spheres, lower first, and the character's up.
struct CapsulePose {
    glm::vec3 bottom{0.0f};
    glm::vec3 top{0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    float radius = 0.0f;
};

/// The capsule at a pose of its node, sized by the node's scale as the physics world sizes it.
CapsulePose PoseOf(const CapsuleCollider& capsule, glm::vec3 position, glm::quat rotation) {
    glm::vec3 scale = glm::abs(capsule.GetNode()->LossyScale());
    int d = std::clamp(capsule.Direction(), 0, 2);
    CapsulePose pose;
    pose.radius = capsule.Radius() * std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    float height = std::max(capsule.Height() * scale[d], pose.radius * 2.0f);
    glm::vec3 axis{0.0f};
    axis[d] = 1.0f;
    axis = rotation * axis;
    glm::vec3 center = position + rotation * (capsule.Center() * scale);
    float half = std::max(height * 0.5f - pose.radius, 0.0f);
    pose.up = glm::normalize(rotation * glm::vec3(0.0f, 1.0f, 0.0f));
    pose.bottom = center - axis * half;
    pose.top = center + axis * half;
    if (glm::dot(pose.bottom, pose.up) > glm::dot(pose.top, pose.up)) std::swap(pose.bottom, pose.top);
    return pose;
}

/// What a ground cast accepts: the query's layers and trigger rule, never the character itself (left out
/// before any shape test, so a cast that starts inside the character's own capsule costs nothing extra),
/// and only surfaces whose normal has more than `least` of `facing`.
struct CastRule {
    QueryFilter filter;
    const GroundDetection& self;
    glm::vec3 facing;
    float least;

    bool Wants(const btCollisionObject* object) const {
        Collider* collider = filter.Accept(object);
        return collider && !self.IsOwnCollider(*collider);
    }
    /// The world normal of a result when it faces the right way.
    bool Faces(const btCollisionObject* object, const btVector3& normal, bool normalInWorldSpace,
               glm::vec3& out) const {
        btVector3 world = normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
        if (world.fuzzyZero()) return false;
        out = ToGlm(world.normalized());
        return glm::dot(out, facing) > least;
    }
};

QueryFilter FilterFor(const PhysicsWorld& world, uint32_t layerMask, QueryTriggers triggers) {
    return {layerMask, triggers == QueryTriggers::UseGlobal ? world.queriesHitTriggers
                                                            : triggers == QueryTriggers::Collide};
}

/// The nearest accepted hit of a shape sweep.
struct NearestSweep : btCollisionWorld::ConvexResultCallback {
    NearestSweep(const CastRule& rule, float length) : rule(rule), length(length) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return rule.Wants(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        glm::vec3 normal;
        if (!rule.Faces(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace, normal))
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        hit.collider = PhysicsWorld::ColliderOf(result.m_hitCollisionObject);
        hit.normal = normal;
        hit.point = ToGlm(result.m_hitPointLocal);
        hit.distance = result.m_hitFraction * length;
        return m_closestHitFraction;
    }

    const CastRule& rule;
    float length;
    RaycastHit hit;
};

/// The nearest accepted hit of a ray.
struct NearestRay : btCollisionWorld::RayResultCallback {
    NearestRay(const CastRule& rule, btVector3 from, btVector3 to)
        : rule(rule), from(from), to(to), length((to - from).length()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return rule.Wants(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        glm::vec3 normal;
        if (!rule.Faces(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace, normal))
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        hit.collider = PhysicsWorld::ColliderOf(result.m_collisionObject);
        hit.normal = normal;
        hit.point = ToGlm(from.lerp(to, result.m_hitFraction));
        hit.distance = result.m_hitFraction * length;
        return m_closestHitFraction;
    }

    const CastRule& rule;
    btVector3 from, to;
    float length;
    RaycastHit hit;
};

/// Sweeps a capsule (or, with coinciding ends, a sphere) along a unit direction; the nearest hit the rule
/// accepts. Physics has no cast that leaves colliders out by more than their layer, so this one goes to
/// the world directly.
bool Sweep(const GroundDetection& self, glm::vec3 bottom, glm::vec3 top, float radius, glm::vec3 direction,
           float distance, uint32_t layerMask, QueryTriggers triggers, glm::vec3 facing, float least,
           RaycastHit& hit) {
    auto world = PhysicsWorld::Current(false);
    if (!world || !(radius > 0.0f) || !(distance > 0.0f)) return false;
    world->SyncIfStale();
    distance = std::min(distance, Physics::kMaxCastDistance);
    CastRule rule{FilterFor(*world, layerMask, triggers), self, facing, least};
    NearestSweep callback(rule, distance);
    glm::vec3 axis = top - bottom;
    float length = glm::length(axis);
    glm::vec3 center = (bottom + top) * 0.5f;
    btTransform from = ToBt(center, glm::quat(1, 0, 0, 0));
    btTransform to = ToBt(center + direction * distance, glm::quat(1, 0, 0, 0));
    if (length < 1e-6f) {
        btSphereShape sphere(radius);
        world->world.convexSweepTest(&sphere, from, to, callback);
    } else {
        btCapsuleShape capsule(radius, length);
        btQuaternion rotation = ToBt(Quat::FromToRotation(glm::vec3(0, 1, 0), axis / length));
        from.setRotation(rotation);
        to.setRotation(rotation);
        world->world.convexSweepTest(&capsule, from, to, callback);
    }
    if (!callback.hit.collider) return false;
    hit = callback.hit;
    return true;
}

/// The nearest hit of a ray that the rule accepts.
bool Cast(const GroundDetection& self, glm::vec3 origin, glm::vec3 direction, float distance,
          uint32_t layerMask, QueryTriggers triggers, glm::vec3 facing, float least, RaycastHit& hit) {
    auto world = PhysicsWorld::Current(false);
    if (!world || !(distance > 0.0f)) return false;
    world->SyncIfStale();
    distance = std::min(distance, Physics::kMaxCastDistance);
    CastRule rule{FilterFor(*world, layerMask, triggers), self, facing, least};
    NearestRay callback(rule, ToBt(origin), ToBt(origin + direction * distance));
    world->world.rayTest(callback.from, callback.to, callback);
    if (!callback.hit.collider) return false;
    hit = callback.hit;
    return true;
}

/// Stores a finite value clamped to [low, high]; a non-finite one is refused and reported.
void StoreClamped(float& slot, float value, float low, float high, const void* object, const char* field) {
    float kept = slot;
    if (AssignFinite(kept, value, object, kOwner, field)) slot = std::clamp(kept, low, high);
}

float AngleBetween(glm::vec3 a, glm::vec3 b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) * (180.0f / 3.14159265358979f);
}

}  // namespace

GroundDetection::GroundDetection(const GroundDetection& other)
    : ComponentOf(other),
      castDistance_(other.castDistance_),
      groundLimit_(other.groundLimit_),
      stepOffset_(other.stepOffset_),
      ledgeOffset_(other.ledgeOffset_),
      groundMask_(other.groundMask_),
      overlapMask_(other.overlapMask_),
      triggerInteraction_(other.triggerInteraction_) {}

GroundDetection::~GroundDetection() {
    ForgetNonFinite(this);
}

void GroundDetection::RegisterComponentType() {
    ComponentRegistry::Register<GroundDetection>("GroundDetection");
}

void GroundDetection::SetCastDistance(float distance) {
    StoreClamped(castDistance_, distance, 0.0f, Physics::kMaxCastDistance, this, "castDistance");
}

void GroundDetection::SetGroundLimit(float degrees) {
    StoreClamped(groundLimit_, degrees, 0.0f, 90.0f, this, "groundLimit");
}

void GroundDetection::SetStepOffset(float offset) {
    StoreClamped(stepOffset_, offset, 0.0f, Physics::kMaxCastDistance, this, "stepOffset");
}

void GroundDetection::SetLedgeOffset(float offset) {
    StoreClamped(ledgeOffset_, offset, 0.0f, Physics::kMaxCastDistance, this, "ledgeOffset");
}

CapsuleCollider* GroundDetection::Capsule() const {
    if (CapsuleCollider* capsule = capsule_.Get()) return capsule;
    Node* node = GetNode();
    if (!node) return nullptr;
    capsule_ = node->GetComponent<CapsuleCollider>();
    return capsule_.Get();
}

void GroundDetection::Awake() {
    Capsule();
}

bool GroundDetection::IsOwnCollider(const Collider& collider) const {
    const Node* mine = GetNode();
    const Node* theirs = collider.GetNode();
    if (mine && theirs && theirs->IsChildOf(*mine)) return true;
    const CapsuleCollider* capsule = capsule_.Get();
    return capsule && Physics::GetIgnoreCollision(*capsule, collider);
}

bool GroundDetection::DetectGround() {
    if (!shiftedSinceDetect_) prevHit_ = hit_;
    shiftedSinceDetect_ = false;
    if (!Capsule() && !warnedNoCapsule_) {
        warnedNoCapsule_ = true;
        Log::Error("GroundDetection on '{}' needs a CapsuleCollider on the same node; no ground is detected",
                   GetNode() ? GetNode()->Name() : std::string("?"));
    }
    GroundHit found;
    ComputeGroundHit(found, castDistance_);
    hit_ = found;
    return hit_.isOnGround;
}

void GroundDetection::ResetGroundInfo() {
    if (!shiftedSinceDetect_) {
        prevHit_ = hit_;
        shiftedSinceDetect_ = true;
    }
    hit_ = GroundHit{};
}

bool GroundDetection::ComputeGroundHit(GroundHit& hit, float distance) const {
    const Node* node = GetNode();
    if (!node) {
        hit = GroundHit{};
        return false;
    }
    return ComputeGroundHit(node->Position(), node->Rotation(), hit, distance);
}

bool GroundDetection::ComputeGroundHit(glm::vec3 position, glm::quat rotation, GroundHit& hit,
                                       float distance) const {
    hit = GroundHit{};
    const CapsuleCollider* capsule = Capsule();
    if (!capsule || !IsFinite(position) || !IsFinite(rotation) || glm::dot(rotation, rotation) < 1e-6f ||
        std::isnan(distance))
        return false;
    rotation = glm::normalize(rotation);
    distance = std::clamp(distance, 0.0f, Physics::kMaxCastDistance);
    const CapsulePose pose = PoseOf(*capsule, position, rotation);
    const glm::vec3 up = pose.up;
    const float radius = pose.radius;
    if (!(radius > 0.0f)) return false;
    hit.normal = hit.surfaceNormal = up;

    // The lower sphere starts one radius up inside the capsule, so ground the capsule has sunk into a
    // little is still met from above; walls and ceilings touched on the way down are passed over.
    const float back = radius;
    const glm::vec3 start = pose.bottom + up * back;
    RaycastHit ground;
    if (!Sweep(*this, start, start, radius, -up, back + distance + kContactOffset, groundMask_,
               triggerInteraction_, up, kLeastUpward, ground))
        return false;
    Collider& collider = *ground.collider;
    hit.point = ground.point;
    hit.normal = ground.normal;
    hit.distance = std::max(ground.distance - back, 0.0f);
    hit.collider = &collider;
    hit.rigidbody = collider.AttachedRigidbody();
    hit.isOnGround = true;

    // The face carrying the contact: probed just above it, a little towards the side the contact normal
    // leans away from (the top of an edge, uphill on a slope), on the ground collider alone. A contact
    // normal within the edge angle of up lies on a face (flat, or tilted no more than that), unprobed.
    hit.surfaceNormal = hit.normal;
    glm::vec3 lean = hit.normal - up * glm::dot(hit.normal, up);
    float leanLength = glm::length(lean);
    RaycastHit face;
    if (AngleBetween(hit.normal, up) > kEdgeAngle &&
        collider.Raycast(Ray(hit.point + up * kProbeHeight - lean * (kProbeNudge / leanLength), -up), face,
                         kProbeHeight * 2.0f) &&
        glm::dot(face.normal, up) > kLeastUpward) {
        hit.surfaceNormal = face.normal;
    }
    hit.angle = AngleBetween(hit.surfaceNormal, up);
    const bool walkable = hit.angle < groundLimit_;

    if (AngleBetween(hit.normal, hit.surfaceNormal) <= kEdgeAngle) {
        hit.isOnSlope = hit.angle >= kFlatAngle;
        hit.isValidGround = walkable;
        return true;
    }

    // An edge: what lies below the capsule's axis tells a step from a ledge.
    const float reach = back + radius + distance + kContactOffset + stepOffset_ + kStepTolerance;
    RaycastHit below;
    const bool floor =
        Cast(*this, start, -up, reach, groundMask_, triggerInteraction_, up, kLeastUpward, below);
    const float rise = floor ? glm::dot(hit.point - below.point, up) : 0.0f;
    if (floor && rise > kStepTolerance && rise <= stepOffset_) {
        hit.isOnStep = true;
        hit.stepHeight = rise;
        hit.isValidGround = walkable;
        return true;
    }
    glm::vec3 offset = hit.point - pose.bottom;
    offset -= up * glm::dot(offset, up);
    hit.ledgeDistance = glm::length(offset);
    if ((floor && rise <= kStepTolerance) || hit.ledgeDistance <= ledgeOffset_) {
        hit.isOnLedgeSolidSide = true;
        hit.isValidGround = walkable;
    } else {
        hit.isOnLedgeEmptySide = true;
    }
    return true;
}

bool GroundDetection::FindGround(glm::vec3 direction, RaycastHit& hit, float distance, float margin) const {
    const CapsuleCollider* capsule = Capsule();
    const Node* node = GetNode();
    if (!capsule || !node || !IsFinite(direction) || std::isnan(distance) || !IsFinite(margin)) return false;
    float length2 = glm::dot(direction, direction);
    if (!(length2 > 0.0f)) return false;
    direction /= std::sqrt(length2);
    distance = std::clamp(distance, 0.0f, Physics::kMaxCastDistance);
    margin = std::max(margin, 0.0f);
    if (!(distance + margin > 0.0f)) return false;
    const CapsulePose pose = PoseOf(*capsule, node->Position(), node->Rotation());
    const glm::vec3 back = direction * margin;
    if (!Sweep(*this, pose.bottom - back, pose.top - back, pose.radius, direction, distance + margin,
               groundMask_, triggerInteraction_, -direction, 0.0f, hit))
        return false;
    hit.distance = std::max(hit.distance - margin, 0.0f);
    return true;
}

int GroundDetection::OverlapCapsule(glm::vec3 position, glm::quat rotation,
                                    std::span<Collider*> results) const {
    const CapsuleCollider* capsule = Capsule();
    if (!capsule || !IsFinite(position) || !IsFinite(rotation) || glm::dot(rotation, rotation) < 1e-6f)
        return 0;
    const CapsulePose pose = PoseOf(*capsule, position, glm::normalize(rotation));
    return OverlapCapsule(pose.bottom, pose.top, pose.radius, results, overlapMask_, triggerInteraction_);
}

int GroundDetection::OverlapCapsule(glm::vec3 bottom, glm::vec3 top, float radius,
                                    std::span<Collider*> results, uint32_t layerMask,
                                    QueryTriggers triggers) const {
    if (results.empty() || !IsFinite(bottom) || !IsFinite(top) || !IsFinite(radius)) return 0;
    const int found =
        Physics::OverlapCapsuleNonAlloc(bottom, top, radius, scratchColliders, layerMask, triggers);
    int written = 0;
    for (int i = 0; i < found && written < static_cast<int>(results.size()); ++i) {
        Collider* collider = scratchColliders[i];
        if (collider && !IsOwnCollider(*collider)) results[written++] = collider;
    }
    return written;
}

Collider* GroundDetection::GroundCollider() const {
    return hit_.collider.Get();
}

RigidBody* GroundDetection::GroundRigidbody() const {
    return hit_.rigidbody.Get();
}

void GroundDetection::Load(const nlohmann::json& fields) {
    if (FieldReader::Read(fields, "castDistance", castDistance_))
        castDistance_ = std::clamp(castDistance_, 0.0f, Physics::kMaxCastDistance);
    if (FieldReader::Read(fields, "groundLimit", groundLimit_))
        groundLimit_ = std::clamp(groundLimit_, 0.0f, 90.0f);
    if (FieldReader::Read(fields, "stepOffset", stepOffset_))
        stepOffset_ = std::clamp(stepOffset_, 0.0f, Physics::kMaxCastDistance);
    if (FieldReader::Read(fields, "ledgeOffset", ledgeOffset_))
        ledgeOffset_ = std::clamp(ledgeOffset_, 0.0f, Physics::kMaxCastDistance);
    FieldReader::Read(fields, "groundMask", groundMask_);
    FieldReader::Read(fields, "overlapMask", overlapMask_);
    int triggers = static_cast<int>(triggerInteraction_);
    if (FieldReader::Read(fields, "triggerInteraction", triggers))
        triggerInteraction_ = static_cast<QueryTriggers>(std::clamp(triggers, 0, 2));
}

}  // namespace engine
