/*
 * Turns a clicked destination into movement of the body and reports state changes of the
 * animator's base layer. Update reads the pointer, sends the agent its destination and turns the
 * body; FixedUpdate reports the animation states, then makes the agent's desired velocity into
 * moveDirection_ and moves the body by it. LateUpdate closes the loop by giving the body's real
 * velocity and position back to the agent. All three do nothing until Awake has found an agent.
 */
#include "game/actors/BaseActorController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Ray.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"

namespace game {

namespace {

constexpr const char* kOwner = "BaseActorController";

// A zero hash stands for no state: nothing reported yet, or no transition running when it is the
// next state.
bool IsNone(const engine::AnimatorStateInfo& state) {
    return state.fullPathHash == 0;
}

// Compares the path hash only, so a state played again from its start still counts as the same;
// BeganAgain tells those apart by time.
bool Same(const engine::AnimatorStateInfo& a, const engine::AnimatorStateInfo& b) {
    return a.fullPathHash == b.fullPathHash;
}

/// The same state as seen a step earlier began again: played from the start, or (normalised times count
/// the loops done) a looping state went into its next loop. A state that does not loop counts on past 1
/// while it holds its last pose, which is no new start.
bool BeganAgain(const engine::AnimatorStateInfo& now, const engine::AnimatorStateInfo& before) {
    // A time going from 0.9 to 0.1 is a restart. A looping state going from 1.95 to 2.02 enters
    // its next loop, as the floor goes from 1 to 2; without looping, 0.98 to 1.03 is no new start.
    if (now.normalizedTime < before.normalizedTime) return true;
    return now.loop && std::floor(now.normalizedTime) > std::floor(before.normalizedTime);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Settings

void BaseActorController::SetSpeed(float speed) {
    // With the value as its first argument, std::max hands a NaN on unchanged, so AssignFinite
    // gets to see it.
    engine::AssignFinite(speed_, std::max(speed, 0.0f), this, kOwner, "speed");
}

void BaseActorController::SetAngularSpeed(float speed) {
    engine::AssignFinite(angularSpeed_, std::max(speed, 0.0f), this, kOwner, "angularSpeed");
}

void BaseActorController::SetAcceleration(float acceleration) {
    engine::AssignFinite(acceleration_, std::max(acceleration, 0.0f), this, kOwner, "acceleration");
}

void BaseActorController::SetAutoBraking(bool on) {
    autoBraking_ = on;
    // Before Awake there is no agent to tell; Awake passes it the stored value.
    if (engine::NavMeshAgent* navAgent = agent_.Get()) navAgent->SetAutoBraking(on);
}

void BaseActorController::SetBrakingDistance(float distance) {
    // The lower bound keeps brakingRatio from dividing by 0.
    engine::AssignFinite(brakingDistance_, std::max(distance, 0.0001f), this, kOwner, "brakingDistance");
}

void BaseActorController::SetStoppingDistance(float distance) {
    engine::AssignFinite(stoppingDistance_, std::max(distance, 0.0f), this, kOwner, "stoppingDistance");
    if (engine::NavMeshAgent* navAgent = agent_.Get()) navAgent->SetStoppingDistance(stoppingDistance_);
}

void BaseActorController::SetAirControl(float control) {
    engine::AssignFinite(airControl_, std::clamp(control, 0.0f, 1.0f), this, kOwner, "airControl");
}

void BaseActorController::SetMoveDirection(glm::vec3 direction) {
    if (!engine::IsFinite(direction)) {
        engine::WarnNonFinite(this, kOwner, "moveDirection");
        return;
    }
    const float length = glm::length(direction);
    // Only longer vectors are scaled: (3, 0, 4) becomes (0.6, 0, 0.8), while (0.3, 0, 0) stays and
    // gives a slower walk. A zero vector is never divided by its length.
    moveDirection_ = length > 1.0f ? direction / length : direction;
}

void BaseActorController::OnValidate() {
    SetSpeed(speed_);
    SetAngularSpeed(angularSpeed_);
    SetAcceleration(acceleration_);
    SetAutoBraking(autoBraking_);
    SetBrakingDistance(brakingDistance_);
    SetStoppingDistance(stoppingDistance_);
    SetAirControl(airControl_);
    SetMoveDirection(moveDirection_);
}

float BaseActorController::brakingRatio() const {
    const engine::NavMeshAgent* navAgent = agent_.Get();
    if (!autoBraking_ || !navAgent || !navAgent->HasPath()) return 1.0f;
    // With a braking distance of 2, a remaining distance of 3 gives 1, 1.5 gives 0.75 and 0.1
    // gives 0.1. The lower limit keeps the body moving until the stopping distance ends the path.
    return std::clamp(navAgent->RemainingDistance() / brakingDistance_, 0.1f, 1.0f);
}

glm::vec3 BaseActorController::Up() const {
    return GetNode()->Up();
}

// ---------------------------------------------------------------------------------------------------------
// Creation and frames

void BaseActorController::Awake() {
    engine::Node* node = GetNode();
    movement_ = node->GetComponent<ActorMovement>();
    animator_ = node->GetComponentInChildren<engine::Animator>(false);
    agent_ = node->GetComponent<engine::NavMeshAgent>();
    if (!agent_) {
        engine::Log::Error(
            "BaseActorController on '{}' needs a NavMeshAgent on the same node; it does nothing",
            node->Name());
        return;
    }
    agent_->SetAutoBraking(autoBraking_);
    agent_->SetStoppingDistance(stoppingDistance_);
    // The body moves by its own physics; the agent only plans and steers.
    agent_->SetUpdatePosition(false);
    agent_->SetUpdateRotation(false);
}

void BaseActorController::Update() {
    if (!agent_) return;
    HandleInput();
    // The direction used here is the one left by the last FixedUpdate, so a destination set just
    // above turns the body only after a later step.
    UpdateRotation();
    Animate();
}

void BaseActorController::FixedUpdate() {
    if (!agent_) return;
    // The reports come before the move, so a derived controller's response to a state change can
    // already affect this step.
    UpdateAnimationEvents();
    Move();
}

void BaseActorController::LateUpdate() {
    engine::NavMeshAgent* navAgent = agent_.Get();
    if (!navAgent) return;
    navAgent->SetSpeed(speed_);
    navAgent->SetAngularSpeed(angularSpeed_);
    navAgent->SetAcceleration(acceleration());
    if (const ActorMovement* body = movement_.Get()) navAgent->SetVelocity(body->velocity);
    // Since the agent does not place the node, it has to be told where the body really went, for
    // instance when something blocked it; otherwise its steering would start from a different
    // place.
    navAgent->SetNextPosition(GetNode()->Position());
}

void BaseActorController::HandleInput() {
    if (!engine::Input::GetButton("Fire2")) return;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::MousePosition());
    engine::RaycastHit hit;
    // Update has checked agent_ before calling this, and the code relies on that. While the button
    // is held, each frame with a hit sets the destination again; a miss leaves the old one.
    if (engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity, groundMask))
        agent_->SetDestination(hit.point);
}

void BaseActorController::UpdateRotation() {
    RotateTowardsMoveDirection(true);
}

void BaseActorController::RotateTowards(glm::vec3 direction, bool onlyLateral) {
    if (ActorMovement* body = movement_.Get()) body->Rotate(direction, angularSpeed_, onlyLateral);
}

void BaseActorController::RotateTowardsMoveDirection(bool onlyLateral) {
    RotateTowards(moveDirection_, onlyLateral);
}

// ---------------------------------------------------------------------------------------------------------
// Movement

void BaseActorController::SetMoveDirection() {
    // Cleared first, so that a missing agent, a missing path or an arrival each leave the body
    // without a wish.
    moveDirection_ = glm::vec3(0.0f);
    engine::NavMeshAgent* navAgent = agent_.Get();
    if (!navAgent || !navAgent->HasPath()) return;
    if (navAgent->RemainingDistance() > stoppingDistance_) {
        const glm::vec3 up = Up();
        const glm::vec3 desired = navAgent->DesiredVelocity();
        // Removes the part along the body's up axis: with up (0, 1, 0), a desired (3, 2, 4)
        // becomes (3, 0, 4), which the setter shortens to (0.6, 0, 0.8). The result is a
        // direction; the speed is applied in CalcDesiredVelocity.
        SetMoveDirection(desired - up * glm::dot(desired, up));
    } else {
        navAgent->ResetPath();
    }
}

glm::vec3 BaseActorController::CalcDesiredVelocity() {
    // Must run before brakingRatio is read, since it may drop the path. The ratio is then 1, but
    // the wish is already 0. At speed 5 with a ratio of 0.75, a full wish gives 3.75.
    SetMoveDirection();
    const glm::vec3 desired = moveDirection_ * speed_;
    return autoBraking_ ? desired * brakingRatio() : desired;
}

void BaseActorController::Move() {
    ActorMovement* body = movement_.Get();
    if (!body) return;
    body->Move(CalcDesiredVelocity(), speed_, true);
}

// ---------------------------------------------------------------------------------------------------------
// State reports of the base layer

void BaseActorController::StartState(const engine::AnimatorStateInfo& state,
                                     const engine::AnimatorStateInfo& next) {
    // The end is reported before the start, and curtState_ changes after both, so reportedState()
    // still gives the old state inside the two hooks.
    if (!IsNone(curtState_)) UpdateAnimEndEvents(curtState_, next);
    UpdateAnimStartEvents(state);
    curtState_ = state;
    stateIndex_ = 0;
}

void BaseActorController::UpdateAnimationEvents() {
    const engine::Animator* stateMachine = animator_.Get();
    if (!stateMachine || stateMachine->LayerCount() == 0) return;
    // For A blending into B, the first step with B as next ends A, starts B and sets stateIndex_
    // to 1. When B becomes current, stateIndex_ returns to 0 and nothing is reported again,
    // because B equals nextState_ from the step before.
    const engine::AnimatorStateInfo cur = stateMachine->GetCurrentAnimatorStateInfo(0);
    const engine::AnimatorStateInfo nxt = stateMachine->GetNextAnimatorStateInfo(0);
    // The state reported when its transition began is now the current one.
    if (stateIndex_ == 1 && !Same(curtState_, nxt) && Same(curtState_, cur)) stateIndex_ = 0;
    if (!Same(cur, lastState_) || !Same(nxt, nextState_)) {
        // If a transition to B is interrupted by one to C, B is ended and C started, though B
        // never became current. With nothing reported yet, the current state is passed as the one
        // that ends.
        if (!IsNone(nxt)) {
            // A transition began: the state it leads to starts now.
            UpdateAnimEndEvents(IsNone(curtState_) ? cur : curtState_, nxt);
            UpdateAnimStartEvents(nxt);
            curtState_ = nxt;
            stateIndex_ = 1;
        } else if (IsNone(lastState_)) {
            // First look at the animator: the state already playing is reported as started, with
            // no end before it.
            if (!IsNone(cur)) StartState(cur, cur);
        } else if (!IsNone(cur) && !Same(cur, lastState_) && !Same(cur, nextState_)) {
            // Reached without a transition seen (played directly): it starts now. A state reached
            // through a transition was reported when that began.
            StartState(cur, cur);
        }
    } else if (!IsNone(cur) && IsNone(nxt) && BeganAgain(cur, lastState_)) {
        // A restart or a new loop reports an end and a start of the same state, with that state as
        // both arguments of the end hook.
        StartState(cur, cur);
    }
    // Stored at every step, changed or not, because BeganAgain needs the normalised time of the
    // step just before.
    lastState_ = cur;
    nextState_ = nxt;
}

// ---------------------------------------------------------------------------------------------------------
// Template fields

void BaseActorController::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    // Values are read into locals so that the private fields change only through their bounding
    // setters; a failed read skips its setter and keeps the current value.
    float number = 0.0f;
    bool flag = false;
    if (FieldReader::Read(fields, "speed", number)) SetSpeed(number);
    if (FieldReader::Read(fields, "angularSpeed", number)) SetAngularSpeed(number);
    if (FieldReader::Read(fields, "acceleration", number)) SetAcceleration(number);
    if (FieldReader::Read(fields, "autoBraking", flag)) SetAutoBraking(flag);
    if (FieldReader::Read(fields, "brakingDistance", number)) SetBrakingDistance(number);
    if (FieldReader::Read(fields, "stoppingDistance", number)) SetStoppingDistance(number);
    FieldReader::Read(fields, "groundMask", groundMask);
    if (FieldReader::Read(fields, "airControl", number)) SetAirControl(number);
    // The call is virtual, so a derived controller's own bounds are applied after loading too.
    OnValidate();
}

void BaseActorController::RegisterComponentType() {
    engine::ComponentRegistry::Register<BaseActorController>("BaseActorController");
}

}  // namespace game
