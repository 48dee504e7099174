/*
 * Turns a wished velocity into the motion of a rigid body with a capsule: walking along slopes,
 * sliding, falling, stepping over edges and riding platforms. Move runs first detection, then the
 * velocity, then the snap to the ground, then Commit, which hands the result to the body and
 * corrects it for speed limits and for ground the step would pass through. A routine runs after
 * each physics step, pushes the capsule out of static colliders, carries it with a kinematic
 * platform and gives the body `velocity` again. The field `velocity` is therefore the source of
 * truth, measured relative to a platform, and whatever changes the body directly has to change it
 * too. Awake must find a GroundDetection and a RigidBody, or the movement calls return without
 * effect.
 */
#include "game/actors/ActorMovement.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Node.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"

namespace game {

using engine::Mathf;

// One static scratch buffer shared by all movements: RecoverFromOverlaps and OverlapCapsule both
// overwrite it, so results have to be used before the next query of any instance. The buffer size
// also caps how many colliders a query can report.
std::array<engine::Collider*, ActorMovement::kOverlapBufferSize> ActorMovement::overlaps_{};

namespace {

constexpr const char* kOwner = "ActorMovement";
/// Snapping leaves this much of the gap to the ground, so the capsule rests on it rather than in it.
constexpr float kSnapSkin = 0.01f;
/// Gaps below this are touching: no snap.
constexpr float kSnapThreshold = 0.001f;
/// How far above the feet the clearance test capsule starts.
constexpr float kClearanceSkin = 0.01f;
/// How far behind the character the ground penetration sweep starts.
constexpr float kPenetrationMargin = 0.05f;

// Hit() and prevGroundHit() return references, so the answer for a missing detection has to
// outlive the call; a local would dangle.
const engine::GroundHit kNoGround{};

// Removes the part of v along up, which must have length 1. For v = (3, -4, 0) and up = (0, 1, 0)
// the dot product is -4 and (3, 0, 0) remains.
glm::vec3 Lateral(glm::vec3 v, glm::vec3 up) {
    return v - up * glm::dot(v, up);
}

// Same arithmetic as Lateral, but against a surface normal; here too the normal has to be of unit
// length, or too much or too little is removed.
glm::vec3 ProjectOnPlane(glm::vec3 v, glm::vec3 normal) {
    return v - normal * glm::dot(v, normal);
}

/// v / |v|, or zero for a vector too short to have a direction.
glm::vec3 SafeNormalize(glm::vec3 v) {
    float length = glm::length(v);
    return length > 1e-6f ? v / length : glm::vec3(0.0f);
}

// Shortens but never lengthens: length 10 with a limit of 4 is scaled by 0.4, while length 3
// passes unchanged. The test for a length above 0 keeps a negative limit from dividing by zero.
glm::vec3 ClampMagnitude(glm::vec3 v, float maxLength) {
    float length = glm::length(v);
    return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}

/// The direction of `direction` bent into the plane of `normal`, keeping its heading about up (zero for a
/// zero direction). A direction along up has no heading: it is laid onto the plane instead.
glm::vec3 TangentDirection(glm::vec3 direction, glm::vec3 normal, glm::vec3 up) {
    // The inner product gives the sideways axis of the heading, the outer one turns it into the
    // plane. With up = (0, 1, 0), direction (1, 0, 0) and normal (-0.6, 0.8, 0) the axis is (0, 0,
    // 1) and the result (0.8, 0.6, 0): still heading along x, now uphill.
    glm::vec3 tangent = glm::cross(normal, glm::cross(direction, up));
    float length = glm::length(tangent);
    if (length > 1e-6f) return tangent / length;
    return SafeNormalize(ProjectOnPlane(direction, normal));
}

/// Velocity change a force gives over one step, by its mode.
glm::vec3 VelocityChange(glm::vec3 force, engine::ForceMode mode, float mass, float step) {
    // Force and Acceleration act over the step, Impulse and VelocityChange at once; only Force and
    // Impulse divide by the mass. A value of 10 on mass 2 with a step of 0.02 gives 0.1 as Force,
    // 0.2 as Acceleration, 5 as Impulse and 10 as VelocityChange.
    switch (mode) {
        case engine::ForceMode::Force:
            return force / mass * step;
        case engine::ForceMode::Acceleration:
            return force * step;
        case engine::ForceMode::Impulse:
            return force / mass;
        case engine::ForceMode::VelocityChange:
            break;
    }
    return force;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Settings

void ActorMovement::SetMaxLateralSpeed(float speed) {
    // std::max passes a NaN in its first argument through, since NaN < 0 is false, so AssignFinite
    // still gets to see it instead of a silent 0.
    engine::AssignFinite(maxLateralSpeed_, std::max(speed, 0.0f), this, kOwner, "maxLateralSpeed");
}

void ActorMovement::SetMaxRiseSpeed(float speed) {
    engine::AssignFinite(maxRiseSpeed_, std::max(speed, 0.0f), this, kOwner, "maxRiseSpeed");
}

void ActorMovement::SetMaxFallSpeed(float speed) {
    engine::AssignFinite(maxFallSpeed_, std::max(speed, 0.0f), this, kOwner, "maxFallSpeed");
}

void ActorMovement::SetUseGravity(bool use) {
    useGravity_ = use;
    // With gravity off nothing would wear down a leftover fall or rise, so the vertical part is
    // dropped here. This also happens when the flag was off already.
    if (!use) velocity = Lateral(velocity, Up());
}

// A positive magnitude: the movement code subtracts it along up, so a negative value would lift
// the character and is raised to 0.
void ActorMovement::SetGravity(float gravity) {
    engine::AssignFinite(gravity_, std::max(gravity, 0.0f), this, kOwner, "gravity");
}

void ActorMovement::SetSlopeLimit(float degrees) {
    engine::AssignFinite(slopeLimit_, std::clamp(degrees, 0.0f, 89.0f), this, kOwner, "slopeLimit");
}

void ActorMovement::SetSlideGravityMultiplier(float multiplier) {
    engine::AssignFinite(slideGravityMultiplier_, std::max(multiplier, 1.0f), this, kOwner,
                         "slideGravityMultiplier");
}

// The share of the gap to the ground that SnapToGround aims to close in one step: 0 bends nothing,
// 1 aims for the whole gap.
void ActorMovement::SetSnapStrength(float strength) {
    engine::AssignFinite(snapStrength_, std::clamp(strength, 0.0f, 1.0f), this, kOwner, "snapStrength");
}

// Runs each setting through its own setter, so values that were written to the fields directly end
// up in the same ranges. It is not free of side effects: with gravity off, SetUseGravity also
// removes the vertical part of `velocity`.
void ActorMovement::OnValidate() {
    SetMaxLateralSpeed(maxLateralSpeed_);
    SetMaxRiseSpeed(maxRiseSpeed_);
    SetMaxFallSpeed(maxFallSpeed_);
    SetUseGravity(useGravity_);
    SetGravity(gravity_);
    SetSlopeLimit(slopeLimit_);
    SetSlideGravityMultiplier(slideGravityMultiplier_);
    SetSnapStrength(snapStrength_);
}

// ---------------------------------------------------------------------------------------------------------
// Read-through properties

const engine::GroundHit& ActorMovement::Hit() const {
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection ? detection->GetGroundHit() : kNoGround;
}

const engine::GroundHit& ActorMovement::prevGroundHit() const {
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection ? detection->GetPrevGroundHit() : kNoGround;
}

engine::CapsuleCollider* ActorMovement::capsuleCollider() const {
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection ? detection->Capsule() : nullptr;
}

// Without a detection the query settings fall back to all layers and to ignoring triggers, so
// these accessors can be called before Awake has found the parts.
uint32_t ActorMovement::groundMask() const {
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection ? detection->GroundMask() : engine::Physics::kAllLayers;
}

uint32_t ActorMovement::overlapMask() const {
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection ? detection->OverlapMask() : engine::Physics::kAllLayers;
}

engine::QueryTriggers ActorMovement::triggerInteraction() const {
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection ? detection->TriggerInteraction() : engine::QueryTriggers::Ignore;
}

// The node's own up, so the lateral and vertical split used throughout follows a tilted character;
// world y stands in when there is no node.
glm::vec3 ActorMovement::Up() const {
    const engine::Node* node = GetNode();
    return node ? node->Up() : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Signed: moving backward gives a negative value, moving purely sideways gives 0.
float ActorMovement::forwardSpeed() const {
    const engine::Node* node = GetNode();
    return node ? glm::dot(velocity, node->Forward()) : 0.0f;
}

// The body is asked first and the node only stands in for it. Rotate starts its interpolation
// here, so it continues from the rotation the physics side holds.
glm::quat ActorMovement::rotation() const {
    if (const engine::RigidBody* body = rigidbody_.Get()) return body->Rotation();
    const engine::Node* node = GetNode();
    return node ? node->Rotation() : engine::Quat::Identity();
}

void ActorMovement::SetRotation(glm::quat rotation) {
    engine::RigidBody* body = rigidbody_.Get();
    // A quaternion of nearly zero length describes no rotation, so it is refused along with
    // non-finite ones.
    if (!working_ || !body || !engine::IsFinite(rotation) || glm::dot(rotation, rotation) < 1e-6f) return;
    body->MoveRotation(rotation);
}

// ---------------------------------------------------------------------------------------------------------
// Creation and the after-physics pass

void ActorMovement::Awake() {
    working_ = false;  // a copy of a working movement finds its own parts
    engine::Node* node = GetNode();
    groundDetection_ = node->GetComponent<engine::GroundDetection>();
    if (!groundDetection_) {
        engine::Log::Error("ActorMovement on '{}' needs a GroundDetection on the same node; it does nothing",
                           node->Name());
        return;
    }
    // Read before anything changes it: DetectGround shortens the cast distance to 0 off the
    // ground, and this copy is what brings the configured reach back.
    referenceCastDistance_ = groundDetection_->CastDistance();
    rigidbody_ = node->GetComponent<engine::RigidBody>();
    if (!rigidbody_) {
        engine::Log::Error("ActorMovement on '{}' needs a RigidBody on the same node; it does nothing",
                           node->Name());
        return;
    }
    // The movement alone decides how the body moves: its own gravity, no tipping over.
    rigidbody_->SetUseGravity(false);
    // The movement drives the body by velocities and forces, which a kinematic body would not
    // respond to.
    rigidbody_->SetIsKinematic(false);
    rigidbody_->SetFreezeRotation(true);
    // Friction would hold the capsule against walls and slopes the movement means to slide along.
    engine::CapsuleCollider* capsule = groundDetection_->Capsule();
    // Only a capsule without a material gets this one; a material chosen for the capsule stays as
    // it is.
    if (capsule && !capsule->HasMaterial()) {
        engine::PhysicMaterial frictionless;
        frictionless.dynamicFriction = 0.0f;
        frictionless.staticFriction = 0.0f;
        frictionless.bounciness = 0.0f;
        // Multiplying by 0 leaves no friction whatever the other surface has, where averaging
        // would still leave half of it.
        frictionless.frictionCombine = engine::PhysicMaterialCombine::Multiply;
        frictionless.bounceCombine = engine::PhysicMaterialCombine::Average;
        capsule->SetMaterial(frictionless);
        engine::Log::Warning("ActorMovement on '{}': the capsule has no physics material; it gets \"{}\"",
                             node->Name(), kFrictionlessMaterial);
    }
    // Reached only when both parts were found. Methods that dereference rigidbody_ or
    // groundDetection_ rely on this flag, so each new one should test it first.
    working_ = true;
}

// Needs Awake to have run, since working_ decides whether there is anything to drive. The
// IsRunning test keeps a second enable from starting a second loop, which would carry the
// character along a platform twice per step.
void ActorMovement::OnEnable() {
    if (working_ && !afterPhysics_.IsRunning()) afterPhysics_ = StartRoutine(AfterPhysicsSteps());
}

void ActorMovement::OnDisable() {
    if (afterPhysics_.IsRunning()) StopRoutine(afterPhysics_);
    afterPhysics_ = {};
}

engine::Routine ActorMovement::AfterPhysicsSteps() {
    // Has no exit of its own: StopRoutine in OnDisable ends it. The wait comes first, so the pass
    // always follows a finished physics step.
    while (true) {
        co_await engine::WaitPhysicsStep();
        AfterPhysicsStep();
    }
}

void ActorMovement::AfterPhysicsStep() {
    engine::RigidBody* body = rigidbody_.Get();
    // While paused the body is kinematic and has to stay where it is, so neither its position nor
    // its velocity is written.
    if (!body || !groundDetection_ || paused_) return;
    engine::Node* node = GetNode();
    const glm::vec3 position = node->Position();
    const glm::quat rotation = node->Rotation();
    glm::vec3 p = position;
    glm::quat q = rotation;
    // The overlaps are resolved before the platform is looked up, so that query starts from where
    // the capsule really ends up. Both work on the copies p and q, and the node is written once.
    RecoverFromOverlaps(p, q);
    // Starting from `velocity` discards what the solver made of the body's velocity in the step,
    // including the platform's share; SnapToPlatform adds the current platform speed again.
    glm::vec3 bodyVelocity = velocity;
    if (isOnGround() && isOnPlatform) SnapToPlatform(p, q, bodyVelocity);
    // A position or rotation that went bad is dropped as a whole: node and body keep what the
    // physics step left them with.
    if (!engine::IsFinite(p) || !engine::IsFinite(q)) return;
    if (p != position || q != rotation) node->SetPositionAndRotation(p, q);
    if (engine::IsFinite(bodyVelocity)) body->SetVelocity(bodyVelocity);
}

void ActorMovement::RecoverFromOverlaps(glm::vec3& position, glm::quat rotation) const {
    const engine::CapsuleCollider* capsule = capsuleCollider();
    if (!capsule) return;
    const int count = groundDetection_->OverlapCapsule(position, rotation, overlaps_);
    for (int i = 0; i < count; ++i) {
        const engine::Collider* other = overlaps_[i];
        // Bodies are the solver's business; triggers hold nothing back.
        if (!other || other->IsTrigger() || other->AttachedRigidbody()) continue;
        const engine::Node* otherNode = other->GetNode();
        glm::vec3 direction;
        float distance = 0.0f;
        if (engine::Physics::ComputePenetration(*capsule, position, rotation, *other, otherNode->Position(),
                                                otherNode->Rotation(), direction, distance)) {
            // Moves the position at once, so the next collider is tested from the corrected place.
            // With two flush walls each overlapped by 0.1, the first pushes out by 0.1 and the
            // second finds nothing left, where summing from the old position would push by 0.2.
            position += direction * distance;
        }
    }
}

void ActorMovement::SnapToPlatform(glm::vec3& position, glm::quat& rotation, glm::vec3& bodyVelocity) const {
    engine::GroundHit hit;
    // Casts again instead of using the stored hit, because platform and character have both moved
    // in the step. Every early return leaves position, rotation and bodyVelocity as they came in.
    if (!groundDetection_->ComputeGroundHit(position, rotation, hit, groundDetection_->CastDistance()))
        return;
    const engine::RigidBody* platform = hit.rigidbody.Get();
    if (!platform || !platform->IsKinematic()) return;
    const float step = engine::Time::FixedDeltaTime();
    // Taken from the rotation passed in rather than from the node, so the result belongs to the
    // pose being computed.
    const glm::vec3 up = glm::normalize(rotation * glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 pointVelocity = platform->GetPointVelocity(hit.point);
    // The body rides along at the platform's speed; the position takes up what the platform gained since
    // the detection.
    bodyVelocity = velocity + pointVelocity;
    // Only the change since detection is made up for, as the body already travelled with the old
    // platform velocity. Going from 2 to 3 units per second with a step of 0.02 shifts by 0.02.
    // The vertical part is left out.
    glm::vec3 shift = Lateral(pointVelocity - platformVelocity, up) * step;
    if (hit.isOnLedgeSolidSide) shift = ProjectOnPlane(shift, hit.normal);
    position += shift;
    // Only the platform's turn about the character's up is taken over, so a tilting platform does
    // not tip the character. At 1.5 radians per second and a step of 0.02 it turns by 0.03
    // radians; multiplying from the left applies the turn about the world-space axis.
    const float spin = glm::dot(platform->AngularVelocity(), up);
    if (spin != 0.0f) rotation = glm::normalize(glm::angleAxis(spin * step, up) * rotation);
}

// ---------------------------------------------------------------------------------------------------------
// Ground

bool ActorMovement::ComputeGroundHit(glm::vec3 position, glm::quat rotation, engine::GroundHit& hit,
                                     float distance) const {
    // Without a detection the answer is false and `hit` keeps what the caller put in it.
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection && detection->ComputeGroundHit(position, rotation, hit, distance);
}

bool ActorMovement::ComputeGroundHit(engine::GroundHit& hit, float distance) const {
    const engine::GroundDetection* detection = groundDetection_.Get();
    return detection && detection->ComputeGroundHit(hit, distance);
}

// Sets the state of standing on nothing, with the normal pointing up. DetectGround begins with it,
// so platform data of the previous call cannot outlive stepping off the platform.
void ActorMovement::ResetGroundInfo() {
    isOnPlatform = false;
    platformVelocity = glm::vec3(0.0f);
    platformAngularVelocity = glm::vec3(0.0f);
    normal_ = Up();
    if (engine::GroundDetection* detection = groundDetection_.Get()) detection->ResetGroundInfo();
}

void ActorMovement::DetectGround() {
    if (!working_) return;
    ResetGroundInfo();
    engine::GroundDetection& detection = *groundDetection_;
    // A one-shot request from DisableGrounding: this call skips the detection, and the cast
    // distance of 0 lets the following one count only ground that is touched.
    if (forceUnground_) {
        forceUnground_ = false;
        detection.SetCastDistance(0.0f);
    } else {
        detection.DetectGround();
        // Off the ground only touching counts, so a jump is not pulled back by a cast reaching below it.
        detection.SetCastDistance(detection.IsGrounded() ? referenceCastDistance_ : 0.0f);
    }
    if (!detection.IsOnGround()) return;
    const glm::vec3 up = Up();
    normal_ = detection.GroundNormal();
    // For steep ground with normal (0.8, 0.6, 0) and up along y, the cross products give (0.8, 0,
    // 0), so normal_ becomes (1, 0, 0), an upright wall.
    if (!detection.IsValidGround()) {
        // Ground that does not carry is a wall to move along: its level direction. A flat one (the empty
        // side of a ledge) has none and keeps the ground normal.
        const glm::vec3 level = SafeNormalize(glm::cross(glm::cross(up, normal_), up));
        if (level != glm::vec3(0.0f)) normal_ = level;
    }
    // Comes after the wall case and overrides it: on the solid side of a ledge the character walks
    // as on level ground.
    if (detection.IsOnLedgeSolidSide()) normal_ = up;
    if (const engine::RigidBody* ground = detection.GroundRigidbody()) {
        // A kinematic body counts as a platform to ride. Its velocity is taken at the contact
        // point, so standing off the centre of a turning platform includes the circling motion. A
        // body moved by the solver is walked on as if level, whatever its tilt.
        if (ground->IsKinematic()) {
            isOnPlatform = true;
            platformVelocity = ground->GetPointVelocity(detection.GroundPoint());
            platformAngularVelocity = up * glm::dot(ground->AngularVelocity(), up);
        } else {
            normal_ = up;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Movement

void ActorMovement::Move(glm::vec3 desiredVelocity, float maxDesiredSpeed, bool onlyLateral) {
    if (!working_) return;
    // A bad wish is replaced by a wish to stand still instead of ending the call, so detection,
    // gravity and the commit still happen in this frame.
    if (!engine::IsFinite(desiredVelocity) || !engine::IsFinite(maxDesiredSpeed)) {
        engine::WarnNonFinite(this, kOwner, "Move");
        desiredVelocity = glm::vec3(0.0f);
        maxDesiredSpeed = 0.0f;
    }
    DetectGround();
    ApplyMovement(desiredVelocity, std::max(maxDesiredSpeed, 0.0f), onlyLateral);
    // Snapping only bends a finished velocity, so it has to follow ApplyMovement and come before
    // Commit passes the velocity to the body.
    if (snapToGround_ && isOnGround()) SnapToGround();
    Commit();
}

void ActorMovement::Move(glm::vec3 desiredVelocity, float maxDesiredSpeed, float acceleration,
                         float deceleration, float friction, float brakeFriction, bool onlyLateral) {
    if (!working_) return;
    if (!engine::IsFinite(desiredVelocity) || !engine::IsFinite(maxDesiredSpeed)) {
        engine::WarnNonFinite(this, kOwner, "Move");
        desiredVelocity = glm::vec3(0.0f);
        maxDesiredSpeed = 0.0f;
    }
    // Rates are non-negative; one that is not a number acts as 0.
    auto rate = [](float value) { return engine::IsFinite(value) ? std::max(value, 0.0f) : 0.0f; };
    acceleration = rate(acceleration);
    deceleration = rate(deceleration);
    friction = rate(friction);
    brakeFriction = rate(brakeFriction);
    maxDesiredSpeed = std::max(maxDesiredSpeed, 0.0f);
    DetectGround();
    // Cleared on every call; SlideDownSlope sets it again if this move ends up on a slope too
    // steep to stand on.
    isSliding = false;
    if (onlyLateral) desiredVelocity = Lateral(desiredVelocity, Up());
    if (isGrounded()) {
        ApplyGroundMovement(desiredVelocity, maxDesiredSpeed, acceleration, deceleration, friction,
                            brakeFriction);
    } else {
        ApplyAirMovement(desiredVelocity, maxDesiredSpeed, acceleration, deceleration, friction,
                         brakeFriction, onlyLateral);
    }
    EaseOverStep();
    if (snapToGround_ && isGrounded()) SnapToGround();
    Commit();
}

void ActorMovement::Commit() {
    // The coming step moves the body with the velocity just made (on a platform, along with it); the
    // limits and the guard correct that.
    if (engine::IsFinite(velocity)) {
        // `velocity` stays relative to the platform and only the body gets the sum. Storing the
        // sum would add the platform's speed again on each call.
        rigidbody_->SetVelocity(isOnPlatform ? velocity + platformVelocity : velocity);
    } else {
        // The body keeps its present velocity for this step, while `velocity` restarts at 0 so the
        // bad value cannot feed into the next move.
        engine::WarnNonFinite(this, kOwner, "velocity");
        velocity = glm::vec3(0.0f);
    }
    // Both work on top of the velocity set above, so they have to follow it: LimitSpeeds adds
    // corrections, and the penetration guard may replace the velocity altogether.
    LimitSpeeds();
    PreventGroundPenetration();
}

void ActorMovement::ApplyMovement(glm::vec3 desiredVelocity, float maxDesiredSpeed, bool onlyLateral) {
    const glm::vec3 up = Up();
    const float dt = engine::Time::DeltaTime();
    isSliding = false;
    if (onlyLateral) desiredVelocity = Lateral(desiredVelocity, up);
    if (isGrounded()) {
        if (isValidSlope()) {
            const float speed = std::min(glm::length(desiredVelocity), maxDesiredSpeed);
            // The ground velocity is replaced outright, without acceleration. The direction is
            // bent onto the slope before the speed is applied, so a wish of 5 gives 5 along the
            // surface; no wish gives speed 0 and stops at once.
            velocity = TangentDirection(desiredVelocity, normal_, up) * speed;
        } else {
            SlideDownSlope(desiredVelocity, gravity_);
        }
    } else {
        desiredVelocity = AlongGroundWhenPushingIntoIt(desiredVelocity, maxDesiredSpeed);
        // No wish in the air keeps the momentum.
        if (onlyLateral && glm::dot(desiredVelocity, desiredVelocity) < 1e-6f) desiredVelocity = velocity;
        const glm::vec3 change = desiredVelocity - velocity;
        // With onlyLateral the vertical speed is left alone, so gravity adds up from call to call;
        // otherwise the wish replaces the whole velocity, its vertical part included.
        velocity += onlyLateral ? Lateral(change, up) : change;
        if (useGravity_) velocity -= up * (gravity_ * dt);
    }
    EaseOverStep();
}

void ActorMovement::ApplyGroundMovement(glm::vec3 desiredVelocity, float maxDesiredSpeed, float acceleration,
                                        float deceleration, float friction, float brakeFriction) {
    if (!isValidSlope()) {
        // On ground too steep to stand on, steering is no stronger than gravity: an acceleration
        // of 40 against a gravity of 20 steers at 20.
        SlideDownSlope(desiredVelocity, std::min(acceleration, gravity_));
        return;
    }
    const glm::vec3 up = Up();
    const float dt = engine::Time::DeltaTime();
    // Just landed: what was vertical of the fall is not carried along the ground.
    glm::vec3 v = wasGrounded() ? velocity : Lateral(velocity, up);
    const float desiredSpeed = glm::length(desiredVelocity);
    const float targetSpeed = desiredSpeed > 0.0f ? std::min(desiredSpeed, maxDesiredSpeed) : 0.0f;
    const glm::vec3 desiredDirection = TangentDirection(desiredVelocity, normal_, up);
    const glm::vec3 accelerationStep = desiredDirection * (acceleration * dt);
    const float speed = glm::length(v);
    // Lays the existing speed onto the current ground at full length, so crossing from level
    // ground to a slope turns the velocity without costing speed.
    const glm::vec3 along = TangentDirection(v, normal_, up) * speed;
    if (glm::dot(accelerationStep, accelerationStep) == 0.0f || speed > targetSpeed) {
        // No wish, or faster than wanted: friction scales first, then deceleration takes a fixed
        // amount. With speed 6, target 4, dt 0.02, brakeFriction 5 and deceleration 20 the factor
        // 0.9 gives 5.4, and a step of 0.4 brings it to 5.0. MoveTowards stops at the target, so
        // braking does not overshoot.
        v = along * Mathf::Clamp01(1.0f - dt * brakeFriction);
        v = Mathf::MoveTowards(v, desiredDirection * targetSpeed, dt * deceleration);
    } else {
        // Here friction steers rather than brakes: it pulls the velocity toward the same speed in
        // the wished direction. With friction 8 and dt 0.02 it closes 16 percent of the
        // difference, and an acceleration of 20 then adds 0.4. The cap at 1 stops a long frame
        // from swinging past the wished heading.
        v = along - (along - desiredDirection * speed) * std::min(dt * friction, 1.0f) + accelerationStep;
        v = ClampMagnitude(v, targetSpeed);
    }
    velocity = v;
}

void ActorMovement::ApplyAirMovement(glm::vec3 desiredVelocity, float maxDesiredSpeed, float acceleration,
                                     float deceleration, float friction, float brakeFriction,
                                     bool onlyLateral) {
    const glm::vec3 up = Up();
    const float dt = engine::Time::DeltaTime();
    desiredVelocity = AlongGroundWhenPushingIntoIt(desiredVelocity, maxDesiredSpeed);
    // The vertical speed is set aside and added back untouched, so braking and steering in the air
    // affect the lateral part only and neither slow nor speed up a fall.
    const glm::vec3 vertical = up * glm::dot(velocity, up);
    glm::vec3 v = Lateral(velocity, up);
    const float desiredSpeed = glm::length(desiredVelocity);
    const float targetSpeed = desiredSpeed > 0.0f ? std::min(desiredSpeed, maxDesiredSpeed) : 0.0f;
    const glm::vec3 desiredDirection = SafeNormalize(Lateral(desiredVelocity, up));
    const glm::vec3 accelerationStep = desiredDirection * (acceleration * dt);
    const float speed = glm::length(v);
    if (glm::dot(accelerationStep, accelerationStep) == 0.0f || speed > targetSpeed) {
        // Sliding along ground that does not carry, a lateral wish does not brake.
        if (!(isOnGround() && onlyLateral)) v *= Mathf::Clamp01(1.0f - dt * brakeFriction);
        // Without a wish the direction is zero, so this moves the lateral velocity toward a
        // standstill.
        v = Mathf::MoveTowards(v, desiredDirection * targetSpeed, dt * deceleration);
    } else {
        v = v - (v - desiredDirection * speed) * std::min(dt * friction, 1.0f) + accelerationStep;
        v = ClampMagnitude(v, targetSpeed);
    }
    velocity = v + vertical;
    if (useGravity_) velocity -= up * (gravity_ * dt);
}

void ActorMovement::SlideDownSlope(glm::vec3 desiredVelocity, float rate) {
    const glm::vec3 up = Up();
    const float dt = engine::Time::DeltaTime();
    isSliding = true;
    const glm::vec3 toward = Mathf::MoveTowards(velocity, desiredVelocity, dt * rate);
    // Of the steering only the lateral change is kept, so a wish cannot push the character up the
    // slope; the pull straight down is added separately.
    velocity += Lateral(toward - velocity, up) - up * (dt * slideGravity());
}

glm::vec3 ActorMovement::AlongGroundWhenPushingIntoIt(glm::vec3 desiredVelocity,
                                                      float maxDesiredSpeed) const {
    // Passes the wish through in the air, or when it leads away from the ground; a wish exactly
    // along the surface still goes on to the clamp below.
    if (!isOnGround() || glm::dot(desiredVelocity, normal_) > 0.0f) return desiredVelocity;
    const float speed = std::min(glm::length(desiredVelocity), maxDesiredSpeed);
    const glm::vec3 lateral = Lateral(velocity, Up());
    // The part of the wish into the surface is swapped for what the current lateral velocity has
    // along the normal. With normal_ (1, 0, 0), wish (-3, 0, 4) and lateral velocity (0.5, 0, 0)
    // the result is (0.5, 0, 4): no push into the wall, and the present drift away from it
    // survives.
    const glm::vec3 along = ProjectOnPlane(desiredVelocity, normal_) + normal_ * glm::dot(lateral, normal_);
    return ClampMagnitude(along, speed);
}

void ActorMovement::EaseOverStep() {
    if (!isOnStep()) return;
    const glm::vec3 up = Up();
    // Only a velocity heading for the edge from the feet: climbing onto it, not leaving it.
    if (glm::dot(velocity, groundPoint() - GetNode()->Position()) <= 0.0f) return;
    // Degrees away from level, 0 for horizontal motion and 90 for straight up or down.
    const float offLevel = std::abs(Mathf::Angle(velocity, up) - 90.0f);
    if (offLevel < 75.0f) return;
    // Steepness from 75 to 90 degrees takes k from 1 to 0, and k * (2 - k) makes the slowdown set
    // in gently. At 81 degrees k is 0.6 and the velocity is scaled by 0.84; at 90 it becomes 0.
    const float k = Mathf::Lerp(1.0f, 0.0f, Mathf::InverseLerp(75.0f, 90.0f, offLevel));
    velocity *= k * (2.0f - k);
}

void ActorMovement::SnapToGround() {
    const engine::GroundHit& hit = Hit();
    const float dt = engine::Time::DeltaTime();
    // The step divides the gap below, so a frame without elapsed time has to stop here; written as
    // a negation, the test also catches NaN.
    if (hit.distance < kSnapThreshold || !(dt > 0.0f)) return;
    // Kinematic platforms are left to SnapToPlatform, which runs after the physics step.
    if (const engine::RigidBody* ground = hit.rigidbody.Get(); ground && ground->IsKinematic()) return;
    const glm::vec3 up = Up();
    float gap = hit.distance;
    // At a ledge the height of the feet above the hit point is used instead of the cast distance.
    if (hit.isOnLedgeSolidSide) gap = glm::dot(GetNode()->Position() - hit.point, up);
    gap = std::max(0.0f, gap - kSnapSkin);
    // Bend the velocity down toward the ground, keeping the speed.
    const float speed = glm::length(velocity);
    // A gap of 0.05 less the skin is 0.04; with strength 0.5 and dt 0.02 that is a pull of 1
    // downward. A level speed of 5 becomes about 4.90 forward and 0.98 down, still 5 in all. At
    // speed 0 nothing is bent.
    velocity = SafeNormalize(velocity - up * (gap * snapStrength_ / dt)) * speed;
}

// Measured on `velocity`, so a platform's own speed does not count against the limits. The excess
// is taken off the body as a velocity change: 12 sideways with a limit of 10 adds 2 against the
// motion, and falling at 25 with a limit of 20 adds 5 upward.
void ActorMovement::LimitSpeeds() {
    engine::RigidBody& body = *rigidbody_;
    const glm::vec3 up = Up();
    const glm::vec3 lateral = Lateral(velocity, up);
    if (glm::length(lateral) > maxLateralSpeed_) {
        body.AddForce(ClampMagnitude(lateral, maxLateralSpeed_) - lateral, engine::ForceMode::VelocityChange);
    }
    const float vertical = glm::dot(velocity, up);
    if (vertical < -maxFallSpeed_) {
        body.AddForce(up * (-maxFallSpeed_ - vertical), engine::ForceMode::VelocityChange);
    } else if (vertical > maxRiseSpeed_) {
        body.AddForce(up * (maxRiseSpeed_ - vertical), engine::ForceMode::VelocityChange);
    }
}

void ActorMovement::PreventGroundPenetration() {
    if (isOnGround()) return;
    const float dt = engine::Time::DeltaTime();
    const float speed = glm::length(velocity);
    if (!(dt > 0.0f) || speed < 1e-6f) return;
    const glm::vec3 direction = velocity / speed;
    // The distance covered in this step; ground farther away than that is left for a later call.
    const float reach = speed * dt;
    engine::RaycastHit hit;
    if (!groundDetection_->FindGround(direction, hit, reach, kPenetrationMargin) || !(hit.distance < reach))
        return;
    // Arrive at the ground in this step, carrying the lateral rest along its surface.
    const glm::vec3 up = Up();
    // Slows the approach so that it ends at the surface. Falling at 10 with dt 0.02 reaches 0.2;
    // with ground at 0.05 the speed toward it becomes 2.5.
    const glm::vec3 toGround = direction * (hit.distance / dt);
    const glm::vec3 rest = Lateral(velocity - toGround, up);
    const glm::vec3 along = TangentDirection(rest, hit.normal, up) * glm::length(rest);
    rigidbody_->SetVelocity(toGround + along);
    // Off the ground the cast distance was 0; restoring it lets the next detection find the ground
    // being landed on with its full reach.
    groundDetection_->SetCastDistance(referenceCastDistance_);
}

void ActorMovement::Rotate(glm::vec3 direction, float angularSpeed, bool onlyLateral) {
    if (!working_ || !engine::IsFinite(direction) || !engine::IsFinite(angularSpeed)) return;
    const glm::vec3 up = Up();
    if (onlyLateral) direction = Lateral(direction, up);
    // A direction shorter than 0.01 gives no usable heading, so the character keeps facing where
    // it does.
    if (glm::dot(direction, direction) < 1e-4f) return;
    const glm::quat target = engine::Quat::LookRotation(direction, up);
    // A share of the remaining angle, not a fixed turn rate: 540 with dt 0.02 gives about 0.19, so
    // each call covers some 19 percent of what is left and the turn eases out.
    const float t = angularSpeed * Mathf::Deg2Rad * engine::Time::DeltaTime();
    SetRotation(engine::Quat::Slerp(rotation(), target, t));
}

// The body gets `velocity` after every physics step, so what these give the body would last one step:
// `velocity` takes the same change.

void ActorMovement::ApplyDrag(float drag, bool onlyLateral) {
    if (!working_ || paused_ || !engine::IsFinite(drag)) return;
    const glm::vec3 up = Up();
    const glm::vec3 v = onlyLateral ? Lateral(velocity, up) : velocity;
    // Works against the motion and grows with the square of the speed: speed 4 with drag 0.1 gives
    // a deceleration of 1.6, or 0.032 over a step of 0.02. Vertical drag is dropped even when
    // onlyLateral is false.
    const glm::vec3 force = Lateral(-glm::length(v) * drag * v, up);
    // The squared speed can overflow although `velocity` and drag are finite.
    if (!engine::IsFinite(force)) return;
    rigidbody_->AddForce(force, engine::ForceMode::Acceleration);
    velocity += VelocityChange(force, engine::ForceMode::Acceleration, rigidbody_->Mass(),
                               engine::Time::FixedDeltaTime());
}

void ActorMovement::ApplyForce(glm::vec3 force, engine::ForceMode mode) {
    if (!working_ || paused_ || !engine::IsFinite(force)) return;
    const glm::vec3 lateral = Lateral(force, Up());
    rigidbody_->AddForce(lateral, mode);
    // Uses the fixed step, not the frame time, because the body integrates the force over one
    // physics step and both have to gain the same amount. The vertical part of the force is
    // ignored; ApplyVerticalImpulse covers that direction.
    velocity += VelocityChange(lateral, mode, rigidbody_->Mass(), engine::Time::FixedDeltaTime());
}

void ActorMovement::ApplyVerticalImpulse(float impulse) {
    if (!working_ || paused_ || !engine::IsFinite(impulse)) return;
    const glm::vec3 up = Up();
    // Sets the vertical speed instead of adding to it, so repeated calls do not stack and mass
    // plays no part. Body and `velocity` keep their own lateral parts, since the body's may
    // include a platform's speed.
    rigidbody_->SetVelocity(Lateral(rigidbody_->Velocity(), up) + up * impulse);
    velocity = Lateral(velocity, up) + up * impulse;
}

void ActorMovement::DisableGrounding() {
    if (!working_) return;
    // Needed when leaving the ground on purpose: if the next Move still found walkable ground, it
    // would turn the new upward velocity back along the surface. The flag lasts until that
    // detection consumes it.
    forceUnground_ = true;
    groundDetection_->SetCastDistance(0.0f);
}

void ActorMovement::Pause(bool pause, bool restoreVelocity) {
    // A repeated pause has to be ignored, or it would overwrite the saved velocities with those of
    // the body already halted.
    if (!working_ || pause == paused_) return;
    engine::RigidBody& body = *rigidbody_;
    paused_ = pause;
    if (pause) {
        savedVelocity_ = body.Velocity();
        savedAngularVelocity_ = body.AngularVelocity();
        body.SetIsKinematic(true);
        return;
    }
    // Has to come before the force and torque below, which a kinematic body would not take up.
    body.SetIsKinematic(false);
    body.AddForce(restoreVelocity ? savedVelocity_ : glm::vec3(0.0f), engine::ForceMode::VelocityChange);
    body.AddTorque(restoreVelocity ? savedAngularVelocity_ : glm::vec3(0.0f),
                   engine::ForceMode::VelocityChange);
    body.WakeUp();
}

// ---------------------------------------------------------------------------------------------------------
// Capsule

void ActorMovement::SetCapsuleDimensions(glm::vec3 center, float radius, float height) {
    engine::CapsuleCollider* capsule = capsuleCollider();
    // One bad value rejects the whole call, so the capsule is never left with only some of the new
    // dimensions.
    if (!capsule || !engine::IsFinite(center) || !engine::IsFinite(radius) || !engine::IsFinite(height))
        return;
    radius = std::max(radius, 0.0f);
    capsule->SetCenter(center);
    capsule->SetRadius(radius);
    capsule->SetHeight(std::max(height, radius * 0.5f));
}

void ActorMovement::SetCapsuleDimensions(float radius, float height) {
    if (!engine::IsFinite(radius) || !engine::IsFinite(height)) return;
    // The height is limited here already because the centre is derived from it: half the height up
    // puts the capsule's bottom at the node's position, so height 2 gives a centre at 1.
    height = std::max(height, std::max(radius, 0.0f) * 0.5f);
    SetCapsuleDimensions(glm::vec3(0.0f, height * 0.5f, 0.0f), radius, height);
}

void ActorMovement::SetCapsuleHeight(float height) {
    engine::CapsuleCollider* capsule = capsuleCollider();
    if (!capsule || !engine::IsFinite(height)) return;
    // Two radii are the least a capsule can measure: with radius 0.5 a request for 0.6 becomes
    // 1.0, centred at 0.5, and the bottom stays at the node's position.
    height = std::max(height, capsule->Radius() * 2.0f);
    capsule->SetHeight(height);
    capsule->SetCenter(glm::vec3(0.0f, height * 0.5f, 0.0f));
}

bool ActorMovement::ClearanceCheck(float clearanceHeight) const {
    const engine::CapsuleCollider* capsule = capsuleCollider();
    const float capsuleRadius = capsule ? capsule->WorldShape().radius : 0.0f;
    // Slightly thinner than the real capsule, so walls it merely touches do not count as blocking;
    // without a capsule the radius is 0.01.
    const float radius = std::max(0.01f, capsuleRadius - 0.01f);
    const float height = std::max(radius * 2.0f + 0.01f, clearanceHeight - 0.01f);
    const glm::vec3 feet = GetNode()->Position();
    const glm::vec3 up = Up();
    // The test capsule spans 0.01 above the feet up to its height, so the ground stood on does not count.
    const glm::vec3 bottom = feet + up * (radius + kClearanceSkin);
    // With capsule radius 0.5 and a clearance of 2 the test radius is 0.49 and the height 1.99, so
    // the sphere centres lie at 0.5 and 1.5 and the test covers 0.01 to 1.99. The max keeps the
    // top from falling below the bottom at small heights.
    const glm::vec3 top = feet + up * std::max(radius + kClearanceSkin, height - radius);
    int count = 0;
    OverlapCapsule(bottom, top, radius, count, overlapMask(), triggerInteraction());
    return count == 0;
}

std::span<engine::Collider* const> ActorMovement::OverlapCapsule(glm::vec3 bottom, glm::vec3 top,
                                                                 float radius, int& overlapCount,
                                                                 uint32_t layerMask,
                                                                 engine::QueryTriggers triggers) const {
    // Set before the early return, so a missing detection reads as no overlaps.
    overlapCount = 0;
    const engine::GroundDetection* detection = groundDetection_.Get();
    if (!detection) return {};
    overlapCount = detection->OverlapCapsule(bottom, top, radius, overlaps_, layerMask, triggers);
    // A view into the shared buffer, not a copy: the next overlap query replaces its contents.
    return {overlaps_.data(), static_cast<size_t>(overlapCount)};
}

// ---------------------------------------------------------------------------------------------------------
// Template fields

void ActorMovement::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    // Both variables are reused for all fields, which works because a setter runs only after its
    // own successful read; otherwise that setting keeps its value.
    float number = 0.0f;
    bool flag = false;
    if (FieldReader::Read(fields, "maxLateralSpeed", number)) SetMaxLateralSpeed(number);
    if (FieldReader::Read(fields, "maxRiseSpeed", number)) SetMaxRiseSpeed(number);
    if (FieldReader::Read(fields, "maxFallSpeed", number)) SetMaxFallSpeed(number);
    if (FieldReader::Read(fields, "useGravity", flag)) SetUseGravity(flag);
    if (FieldReader::Read(fields, "gravity", number)) SetGravity(number);
    if (FieldReader::Read(fields, "slideOnSteepSlope", flag)) SetSlideOnSteepSlope(flag);
    if (FieldReader::Read(fields, "slopeLimit", number)) SetSlopeLimit(number);
    if (FieldReader::Read(fields, "slideGravityMultiplier", number)) SetSlideGravityMultiplier(number);
    if (FieldReader::Read(fields, "snapToGround", flag)) SetSnapToGround(flag);
    if (FieldReader::Read(fields, "snapStrength", number)) SetSnapStrength(number);
    // Brings the settings the template did not give into their ranges as well.
    OnValidate();
}

void ActorMovement::RegisterComponentType() {
    engine::ComponentRegistry::Register<ActorMovement>("ActorMovement");
}

}  // namespace game
