#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <span>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/GroundDetection.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace game {

/// Moves a character as a dynamic rigid body standing on a capsule: it follows a desired velocity on the
/// ground and in the air, slides down slopes steeper than its slope limit (when asked to), eases over step
/// edges, snaps to the ground, rides kinematic platforms, keeps lateral, rising and falling speed within
/// limits and pushes the capsule out of static geometry after each physics step. The ground comes from the
/// GroundDetection of the same node, read at every Move.
///
/// It works where a template carries it with a RigidBody, a CapsuleCollider and a GroundDetection on the
/// same node; the navigation controller drives it from its physics step. Without the ground detection or
/// the rigid body it logs an error naming its node and does nothing at all. A capsule given no physics
/// material gets a frictionless one, with a warning.
///
/// `velocity` is the character's own velocity: Move gives it to the body for the coming physics step, and
/// the body gets it back after every step (whatever the solver made of it), plus a platform's velocity
/// while it rides one. The speed limits and the ground penetration guard correct the body for the coming
/// step only; `velocity` keeps what Move made.
///
/// Fields in template files (each keeps its default, with a warning, when of the wrong type; bounds as the
/// setters below): "maxLateralSpeed" (10), "maxRiseSpeed" (20), "maxFallSpeed" (20), "useGravity" (true),
/// "gravity" (25), "slideOnSteepSlope" (false), "slopeLimit" (45 degrees, 0..89), "slideGravityMultiplier"
/// (2, at least 1), "snapToGround" (true), "snapStrength" (0.5, 0..1).
class ActorMovement : public engine::ComponentOf<ActorMovement> {
public:
    /// Room of the shared buffer OverlapCapsule answers in.
    static constexpr int kOverlapBufferSize = 8;
    /// The name of the material a capsule without one is given.
    static constexpr const char* kFrictionlessMaterial = "Frictionless";

    /// Registers "ActorMovement" with the component registry.
    static void RegisterComponentType();

    // ---- Settings (each setter bounds its value; a NaN or an infinity is refused and the value stays)

    /// Largest lateral speed the body may move at (at least 0).
    float maxLateralSpeed() const { return maxLateralSpeed_; }
    void SetMaxLateralSpeed(float speed);
    /// Largest speed along the up axis (at least 0).
    float maxRiseSpeed() const { return maxRiseSpeed_; }
    void SetMaxRiseSpeed(float speed);
    /// Largest speed down the up axis (at least 0).
    float maxFallSpeed() const { return maxFallSpeed_; }
    void SetMaxFallSpeed(float speed);
    /// Whether gravity pulls the character when it is not grounded.
    bool useGravity() const { return useGravity_; }
    /// Turning gravity off takes the vertical part out of `velocity` at once.
    void SetUseGravity(bool use);
    /// Gravity's pull, units per second squared (at least 0).
    float gravity() const { return gravity_; }
    void SetGravity(float gravity);
    /// Whether grounded movement slides down faces steeper than the slope limit.
    bool slideOnSteepSlope() const { return slideOnSteepSlope_; }
    void SetSlideOnSteepSlope(bool slide) { slideOnSteepSlope_ = slide; }
    /// Steepest walkable face when sliding is on, degrees (0 to 89).
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    /// How much harder than gravity a steep slope pulls (at least 1).
    float slideGravityMultiplier() const { return slideGravityMultiplier_; }
    void SetSlideGravityMultiplier(float multiplier);
    /// Gravity times the slide multiplier.
    float slideGravity() const { return gravity_ * slideGravityMultiplier_; }
    /// Whether movement on the ground bends down to keep touching it.
    bool snapToGround() const { return snapToGround_; }
    void SetSnapToGround(bool snap) { snapToGround_ = snap; }
    /// Share of the gap to the ground closed per step when snapping (0 to 1).
    float snapStrength() const { return snapStrength_; }
    void SetSnapStrength(float strength);
    /// Applies every bound again (after fields were read).
    void OnValidate();

    // ---- State

    /// The character's movement velocity, world space; written to the body after every physics step.
    glm::vec3 velocity{0.0f};
    /// The last detection found a kinematic body under the character.
    bool isOnPlatform = false;
    /// The last movement slid down a face steeper than the slope limit.
    bool isSliding = false;
    /// Velocity of the platform at the ground point (0 off platforms).
    glm::vec3 platformVelocity{0.0f};
    /// The platform's angular velocity about the character's up, radians per second (0 off platforms).
    glm::vec3 platformAngularVelocity{0.0f};

    /// True when the ground detection and the rigid body were found: otherwise nothing here acts.
    bool IsWorking() const { return working_; }
    /// The node's ground detection (null when missing).
    engine::GroundDetection* groundDetection() const { return groundDetection_.Get(); }
    /// The ground normal movement follows: the ground's, level on ground that does not carry, up on the
    /// solid side of a ledge and on a dynamic body; up off the ground.
    glm::vec3 normal() const { return normal_; }

    // ---- What the ground detection found (defaults without one)

    engine::CapsuleCollider* capsuleCollider() const;
    glm::vec3 groundPoint() const { return Hit().point; }
    glm::vec3 groundNormal() const { return Hit().normal; }
    glm::vec3 surfaceNormal() const { return Hit().surfaceNormal; }
    float groundDistance() const { return Hit().distance; }
    engine::Collider* groundCollider() const { return Hit().collider.Get(); }
    engine::RigidBody* groundRigidbody() const { return Hit().rigidbody.Get(); }
    bool isOnGround() const { return Hit().isOnGround; }
    bool isValidGround() const { return Hit().isValidGround; }
    bool isOnLedgeSolidSide() const { return Hit().isOnLedgeSolidSide; }
    bool isOnLedgeEmptySide() const { return Hit().isOnLedgeEmptySide; }
    float ledgeDistance() const { return Hit().ledgeDistance; }
    bool isOnStep() const { return Hit().isOnStep; }
    float stepHeight() const { return Hit().stepHeight; }
    bool isOnSlope() const { return Hit().isOnSlope; }
    float groundAngle() const { return Hit().angle; }
    const engine::GroundHit& groundHit() const { return Hit(); }
    const engine::GroundHit& prevGroundHit() const;
    uint32_t groundMask() const;
    uint32_t overlapMask() const;
    engine::QueryTriggers triggerInteraction() const;

    /// On ground that carries the character.
    bool isGrounded() const { return Hit().IsGrounded(); }
    /// The previous detection was grounded.
    bool wasGrounded() const { return prevGroundHit().IsGrounded(); }
    /// The previous detection was on ground.
    bool wasOnGround() const { return prevGroundHit().isOnGround; }
    /// True when sliding is off, else when the ground is flatter than the slope limit.
    bool isValidSlope() const { return !slideOnSteepSlope_ || Hit().angle < slopeLimit_; }
    /// `velocity` along the node's forward.
    float forwardSpeed() const;
    /// The body's rotation.
    glm::quat rotation() const;
    /// Turns the body in the coming physics step.
    void SetRotation(glm::quat rotation);

    // ---- Movement (from the physics step)

    /// Detects the ground, takes the desired velocity (at most maxDesiredSpeed; lateral only when asked)
    /// at once, snaps to the ground when on it, applies the speed limits and guards against sinking into
    /// the ground.
    void Move(glm::vec3 desiredVelocity, float maxDesiredSpeed, bool onlyLateral = true);
    /// The same, reaching the desired velocity with the given acceleration, deceleration, friction (how
    /// fast it turns) and brake friction (how fast it stops) on the ground, or in the air; snaps only when
    /// grounded.
    void Move(glm::vec3 desiredVelocity, float maxDesiredSpeed, float acceleration, float deceleration,
              float friction, float brakeFriction, bool onlyLateral = true);
    /// Turns the body toward a direction at angularSpeed degrees per second (a spherical blend per frame);
    /// a direction shorter than 0.01 leaves it.
    void Rotate(glm::vec3 direction, float angularSpeed, bool onlyLateral = true);
    /// Slows `velocity` (lateral only when asked) by a level force of -|v| x drag x v, as an acceleration.
    void ApplyDrag(float drag, bool onlyLateral = true);
    /// Adds the lateral part of a force in the given mode.
    void ApplyForce(glm::vec3 force, engine::ForceMode mode = engine::ForceMode::Force);
    /// Sets the vertical velocity to impulse, keeping the lateral velocity.
    void ApplyVerticalImpulse(float impulse);
    /// The next detection finds no ground (a jump leaves the ground without being snapped back).
    void DisableGrounding();
    /// Pauses (the body turns kinematic, its velocities kept) or resumes (dynamic again, with the kept
    /// velocities when restoreVelocity, else at rest).
    void Pause(bool pause, bool restoreVelocity = true);
    /// True between Pause(true) and Pause(false).
    bool IsPaused() const { return paused_; }

    // ---- Capsule

    /// Centre, radius and height of the capsule; the height is kept at least half the radius.
    void SetCapsuleDimensions(glm::vec3 center, float radius, float height);
    /// Radius and height, the capsule standing on the node (centre at half the height); the height is kept
    /// at least half the radius.
    void SetCapsuleDimensions(float radius, float height);
    /// Height, the capsule standing on the node; kept at least twice the radius.
    void SetCapsuleHeight(float height);
    /// True when a capsule 0.01 thinner than this one, reaching from 0.01 above the feet to clearanceHeight
    /// less 0.01, touches nothing of the overlap layers but the character (room to stand up).
    bool ClearanceCheck(float clearanceHeight) const;
    /// Colliders other than the character's own touching a capsule of cap centres bottom and top, in a
    /// buffer shared by every movement (use it at once); overlapCount is how many.
    std::span<engine::Collider* const> OverlapCapsule(glm::vec3 bottom, glm::vec3 top, float radius,
                                                      int& overlapCount, uint32_t layerMask,
                                                      engine::QueryTriggers triggers) const;

    // ---- Ground queries

    /// The ground below the capsule placed at a pose, within distance.
    bool ComputeGroundHit(glm::vec3 position, glm::quat rotation, engine::GroundHit& hit,
                          float distance) const;
    /// The same at the node's pose.
    bool ComputeGroundHit(engine::GroundHit& hit, float distance) const;
    /// Detects the ground at the node's pose and works out the movement normal and the platform.
    void DetectGround();
    /// Forgets the ground, the platform and the movement normal.
    void ResetGroundInfo();

    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    const engine::GroundHit& Hit() const;
    glm::vec3 Up() const;
    engine::Routine AfterPhysicsSteps();
    void AfterPhysicsStep();
    void RecoverFromOverlaps(glm::vec3& position, glm::quat rotation) const;
    void SnapToPlatform(glm::vec3& position, glm::quat& rotation, glm::vec3& bodyVelocity) const;
    void ApplyMovement(glm::vec3 desiredVelocity, float maxDesiredSpeed, bool onlyLateral);
    void ApplyGroundMovement(glm::vec3 desiredVelocity, float maxDesiredSpeed, float acceleration,
                             float deceleration, float friction, float brakeFriction);
    void ApplyAirMovement(glm::vec3 desiredVelocity, float maxDesiredSpeed, float acceleration,
                          float deceleration, float friction, float brakeFriction, bool onlyLateral);
    void SlideDownSlope(glm::vec3 desiredVelocity, float rate);
    glm::vec3 AlongGroundWhenPushingIntoIt(glm::vec3 desiredVelocity, float maxDesiredSpeed) const;
    void EaseOverStep();
    void SnapToGround();
    void Commit();
    void LimitSpeeds();
    void PreventGroundPenetration();

    float maxLateralSpeed_ = 10.0f;
    float maxRiseSpeed_ = 20.0f;
    float maxFallSpeed_ = 20.0f;
    bool useGravity_ = true;
    float gravity_ = 25.0f;
    bool slideOnSteepSlope_ = false;
    float slopeLimit_ = 45.0f;
    float slideGravityMultiplier_ = 2.0f;
    bool snapToGround_ = true;
    float snapStrength_ = 0.5f;

    engine::RoutineHandle afterPhysics_;
    engine::Handle<engine::RigidBody> rigidbody_;
    engine::Handle<engine::GroundDetection> groundDetection_;
    glm::vec3 normal_{0.0f, 1.0f, 0.0f};
    float referenceCastDistance_ = 0.0f;
    bool forceUnground_ = false;
    bool working_ = false;
    bool paused_ = false;
    glm::vec3 savedVelocity_{0.0f};
    glm::vec3 savedAngularVelocity_{0.0f};

    /// The buffer OverlapCapsule answers in (main thread, one query at a time).
    static std::array<engine::Collider*, kOverlapBufferSize> overlaps_;
};

}  // namespace game
