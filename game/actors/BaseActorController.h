#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ActorMovement.h"

namespace game {

/// Walks a character along the paths of the NavMeshAgent of its node, moving the body with the node's
/// ActorMovement rather than letting the agent move it, and turning it toward where it goes. While the
/// "Fire2" button is held the agent is sent where the pointer meets the ground (click to move). It also
/// tells when the states of its animator's base layer start and end, through UpdateAnimStartEvents and
/// UpdateAnimEndEvents, which do nothing here and are there for a controller built on this one.
///
/// It works where a template carries it with an ActorMovement, a NavMeshAgent and (for the state reports)
/// an Animator on the node or below. Without the agent it logs an error naming its node and does nothing.
///
/// Fields in template files (each keeps its default, with a warning, when of the wrong type; bounds as the
/// setters below): "speed" (5), "angularSpeed" (540), "acceleration" (50), "autoBraking" (true),
/// "brakingDistance" (2, at least 0.0001), "stoppingDistance" (1), "groundMask" (1: layer 0, a layer mask
/// as a number), "airControl" (0.2, 0..1).
class BaseActorController : public engine::ComponentOf<BaseActorController> {
public:
    /// Registers "BaseActorController" with the component registry.
    static void RegisterComponentType();

    // ---- Settings (each setter bounds its value; a NaN or an infinity is refused and the value stays)

    /// Top speed, units per second (at least 0).
    float speed() const { return speed_; }
    void SetSpeed(float speed);
    /// Turn speed, degrees per second (at least 0).
    float angularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float speed);
    /// The agent's acceleration; off the ground only airControl of it.
    float acceleration() const { return isGrounded ? acceleration_ : acceleration_ * airControl_; }
    void SetAcceleration(float acceleration);
    /// Slow down near the destination (also the agent's).
    bool autoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool on);
    /// Distance from the destination at which braking starts (at least 0.0001).
    float brakingDistance() const { return brakingDistance_; }
    void SetBrakingDistance(float distance);
    /// Distance from the destination at which the path ends (at least 0; also the agent's).
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance);
    /// Share of the acceleration kept off the ground (0 to 1).
    float airControl() const { return airControl_; }
    void SetAirControl(float control);
    /// The wished direction, at most 1 long.
    glm::vec3 moveDirection() const { return moveDirection_; }
    /// Sets the wished direction (a longer one is shortened to 1).
    void SetMoveDirection(glm::vec3 direction);
    /// Applies every bound again (after fields were read).
    virtual void OnValidate();

    /// Layers the click-to-move ray hits.
    uint32_t groundMask = 1u;
    /// Only read, for the acceleration; nothing here sets it.
    bool isGrounded = false;

    /// The node's movement, agent and animator (null when missing).
    ActorMovement* movement() const { return movement_.Get(); }
    engine::NavMeshAgent* agent() const { return agent_.Get(); }
    engine::Animator* animator() const { return animator_.Get(); }

    /// 1 without auto-braking, an agent or a path; else the remaining distance over the braking distance,
    /// held to 0.1..1.
    float brakingRatio() const;

    /// Turns the body toward a direction at angularSpeed.
    void RotateTowards(glm::vec3 direction, bool onlyLateral = true);
    /// Turns the body toward the wished direction.
    void RotateTowardsMoveDirection(bool onlyLateral = true);

    /// The wished direction from the agent's path: its desired velocity made level (at most 1 long) while
    /// farther than the stopping distance from its end; within it the path is dropped and the wish is 0.
    virtual void SetMoveDirection();
    /// SetMoveDirection, then the wish times the speed (and the braking ratio when braking).
    virtual glm::vec3 CalcDesiredVelocity();
    /// Click to move: while "Fire2" is held, the agent goes where the pointer's ray meets the ground.
    virtual void HandleInput();
    /// Moves the body: the desired velocity, lateral, at most the speed.
    virtual void Move();
    /// Sets animation parameters (nothing here).
    virtual void Animate() {}
    /// Turns the body toward the wished direction, level.
    virtual void UpdateRotation();
    /// A state of the animator's base layer started (nothing here).
    virtual void UpdateAnimStartEvents(const engine::AnimatorStateInfo& info) { (void)info; }
    /// The state reported as started ends: curtInfo is it, nextInfo the state that follows (nothing here).
    virtual void UpdateAnimEndEvents(const engine::AnimatorStateInfo& curtInfo,
                                     const engine::AnimatorStateInfo& nextInfo) {
        (void)curtInfo;
        (void)nextInfo;
    }

    /// The state last reported as started (fullPathHash 0: none yet).
    const engine::AnimatorStateInfo& reportedState() const { return curtState_; }
    /// 1 while the reported state is the destination of a running transition, 0 once it is current.
    int stateIndex() const { return stateIndex_; }

    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

private:
    void UpdateAnimationEvents();
    void StartState(const engine::AnimatorStateInfo& state, const engine::AnimatorStateInfo& next);
    glm::vec3 Up() const;

    float speed_ = 5.0f;
    float angularSpeed_ = 540.0f;
    float acceleration_ = 50.0f;
    bool autoBraking_ = true;
    float brakingDistance_ = 2.0f;
    float stoppingDistance_ = 1.0f;
    float airControl_ = 0.2f;
    glm::vec3 moveDirection_{0.0f};

    engine::Handle<ActorMovement> movement_;
    engine::Handle<engine::NavMeshAgent> agent_;
    engine::Handle<engine::Animator> animator_;
    int stateIndex_ = 0;
    engine::AnimatorStateInfo lastState_;
    engine::AnimatorStateInfo nextState_;
    engine::AnimatorStateInfo curtState_;
};

}  // namespace game
