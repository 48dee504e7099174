#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class Actor;

/// Flies a helicopter on its rigid body: an engine lift that fades with height keeps it aloft, a yaw
/// torque turns it toward the aim point, a forward force carries it on, and smoothed tilts lean it into
/// the turn, the run and the aim. The air tasks set the engine force and the aim; everything else runs in
/// the physics step.
///
/// Template fields: "HelicopterSound" (an AudioSource of the template), "HelicopterModel" (the RigidBody
/// that flies; when empty, the body on this node), "TurnForce" (3), "ForwardForce" (10),
/// "ForwardTiltForce" (20), "TurnTiltForce" (30), "EffectiveHeight" (100), "turnTiltForcePercent" (1.5),
/// "EngineForce" (11.5). A helicopter without a rigid body logs an error naming it and stays idle.
class HelicopterController : public engine::ComponentOf<HelicopterController> {
public:
    /// Ray length of the ground probe and the distance under which the helicopter counts as landed.
    static constexpr float GroundRayLength = 300.0f;
    static constexpr float GroundedDistance = 2.0f;
    /// The largest extra pitch the aim adds, degrees either way.
    static constexpr float MaxAimTilt = 25.0f;

    engine::Handle<engine::AudioSource> HelicopterSound;
    engine::Handle<engine::RigidBody> HelicopterModel;
    float TurnForce = 3.0f;
    float ForwardForce = 10.0f;
    float ForwardTiltForce = 20.0f;
    float TurnTiltForce = 30.0f;
    float EffectiveHeight = 100.0f;
    float turnTiltForcePercent = 1.5f;
    /// Touching something, or less than GroundedDistance above the ground.
    bool IsOnGround = true;

    /// Upward acceleration at ground level.
    float EngineForce() const { return engineForce_; }
    /// Stores the engine force and sets the engine sound's pitch to clamp(value / 40, 0, 1.2).
    void SetEngineForce(float value);

    /// The actor of this node (whose head is the aim origin), fetched when the component wakes.
    Actor* GetActor() const { return actor_; }
    float DistanceToGround() const { return distanceToGround_; }
    glm::vec3 PointToGround() const { return pointToGround_; }

    /// Turn input toward the target (the signed horizontal angle from the flat forward, over 180) and the
    /// aim tilt (the signed pitch angle to it about the right axis, within MaxAimTilt), seen from the
    /// actor's head.
    void AimTarget(glm::vec3 target);
    /// The aim of AimTarget(target) plus the hover input: full forward beyond maxDistance, nothing within
    /// keepDistance, and a ramp between, by the flat distance from the helicopter to the target.
    void AimTarget(glm::vec3 target, float keepDistance, float maxDistance);
    /// No turn, no forward input, no aim tilt.
    void AimStop();

    /// The inputs: x turn in -1..1, y forward (`hMove`, which the hovering aim writes).
    glm::vec2 Input() const { return input_; }
    /// The horizontal movement input alone (the air aim zeroes it when it stops).
    float hMove() const { return input_.y; }
    void SetHMove(float value) { input_.y = value; }
    float AimTiltAngle() const { return aimTiltAngle_; }
    /// The smoothed roll (x) and pitch (y), degrees.
    glm::vec2 CurrentTilt() const { return tilt_; }
    float CurrentTurn() const { return currentTurn_; }
    /// The lift of the last physics step (a force, mass included).
    float LastLift() const { return lastLift_; }
    /// True when the controller found no rigid body and flies nothing.
    bool IsIdle() const { return idle_; }

    HelicopterController();

    void Load(const nlohmann::json& fields);
    /// A copy taken from the pool flies anew: the template's engine force (a flight's TakeFlight raised
    /// it), no inputs, level, on the ground.
    void OnSpawned();
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    engine::RigidBody* body();
    glm::vec3 aimOrigin() const;

    float engineForce_ = 11.5f;
    float configuredEngineForce_ = 11.5f;
    Actor* actor_ = nullptr;
    float distanceToGround_ = 0.0f;
    glm::vec3 pointToGround_{0.0f};
    glm::vec2 input_{0.0f};
    glm::vec2 tilt_{0.0f};
    float currentTurn_ = 0.0f;
    float currentAimTilt_ = 0.0f;
    float aimTiltAngle_ = 0.0f;
    float lastLift_ = 0.0f;
    bool idle_ = false;
    int contacts_ = 0;
};

}  // namespace game
