#include "game/ai/HelicopterController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/Layers.h"

namespace game {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

}  // namespace

HelicopterController::HelicopterController() {
    RegisterMessage("OnSpawned", &HelicopterController::OnSpawned);
}

void HelicopterController::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "HelicopterSound", HelicopterSound);
    FieldReader::Read(fields, "HelicopterModel", HelicopterModel);
    FieldReader::Read(fields, "TurnForce", TurnForce);
    FieldReader::Read(fields, "ForwardForce", ForwardForce);
    FieldReader::Read(fields, "ForwardTiltForce", ForwardTiltForce);
    FieldReader::Read(fields, "TurnTiltForce", TurnTiltForce);
    FieldReader::Read(fields, "EffectiveHeight", EffectiveHeight);
    FieldReader::Read(fields, "turnTiltForcePercent", turnTiltForcePercent);
    FieldReader::Read(fields, "EngineForce", engineForce_);
    configuredEngineForce_ = engineForce_;
}

void HelicopterController::OnSpawned() {
    input_ = glm::vec2(0.0f);
    tilt_ = glm::vec2(0.0f);
    currentTurn_ = 0.0f;
    currentAimTilt_ = 0.0f;
    aimTiltAngle_ = 0.0f;
    IsOnGround = true;
    SetEngineForce(configuredEngineForce_);
}

void HelicopterController::SetEngineForce(float value) {
    if (!std::isfinite(value)) return;  // a broken graph value must not reach the lift
    engineForce_ = value;
    if (engine::AudioSource* sound = HelicopterSound.Get())
        sound->SetPitch(std::clamp(value / 40.0f, 0.0f, 1.2f));
}

void HelicopterController::Awake() {
    actor_ = GetComponent<Actor>();
}

void HelicopterController::Start() {
    if (!HelicopterModel.Get())
        HelicopterModel = engine::Handle<engine::RigidBody>(GetComponent<engine::RigidBody>());
    idle_ = HelicopterModel.Get() == nullptr;
    if (idle_)
        engine::Log::Error("HelicopterController '{}' has no rigid body to fly; it stays on the spot",
                           Name());
    // The sound follows the engine force the template gave.
    SetEngineForce(engineForce_);
}

engine::RigidBody* HelicopterController::body() {
    return idle_ ? nullptr : HelicopterModel.Get();
}

glm::vec3 HelicopterController::aimOrigin() const {
    if (actor_)
        if (const CharacterMotor* motor = actor_->Motor()) return motor->HeadPosition();
    return GetNode()->Position();
}

void HelicopterController::AimTarget(glm::vec3 target) {
    const engine::Node& node = *GetNode();
    const glm::vec3 d = target - aimOrigin();
    const glm::vec3 forward = node.Forward();
    const glm::vec3 flatForward(forward.x, 0.0f, forward.z);
    const glm::vec3 flatD(d.x, 0.0f, d.z);
    input_.x = engine::Mathf::SignedAngle(flatForward, flatD, kUp) / 180.0f;
    // The aim tilt is the pitch to the target: the angle about the right axis from the forward vector to d
    // turned into the plane the nose pitches in. Measured on d itself, a target beside or behind the
    // helicopter would read 90 or 180 degrees and pitch the nose fully down.
    const glm::vec3 right = node.Right();
    const glm::vec3 up = node.Up();
    const float rise = glm::dot(d, up);
    const float level = glm::length(d - up * rise);
    const glm::vec3 pitchPlane = forward * level + up * rise;
    aimTiltAngle_ =
        std::clamp(engine::Mathf::SignedAngle(forward, pitchPlane, right), -MaxAimTilt, MaxAimTilt);
    if (!std::isfinite(input_.x)) input_.x = 0.0f;
    if (!std::isfinite(aimTiltAngle_)) aimTiltAngle_ = 0.0f;
}

void HelicopterController::AimTarget(glm::vec3 target, float keepDistance, float maxDistance) {
    AimTarget(target);
    // The hover input: the helicopter closes in while the target is farther than maxDistance and holds
    // its place within keepDistance; between the two it eases off, so it settles in that ring instead of
    // overshooting. (The air tasks name this input hMove; how it follows the distances is our choice.)
    const glm::vec3 p = GetNode()->Position();
    const float distance = glm::length(glm::vec3(target.x - p.x, 0.0f, target.z - p.z));
    float forward = 0.0f;
    if (distance >= maxDistance)
        forward = 1.0f;
    else if (distance > keepDistance && maxDistance > keepDistance)
        forward = (distance - keepDistance) / (maxDistance - keepDistance);
    input_.y = std::isfinite(forward) ? forward : 0.0f;
}

void HelicopterController::AimStop() {
    input_ = glm::vec2(0.0f);
    aimTiltAngle_ = 0.0f;
}

void HelicopterController::FixedUpdate() {
    engine::RigidBody* rigidBody = body();
    if (!rigidBody) return;
    engine::Node& node = *rigidBody->GetNode();
    const float step = engine::Time::FixedDeltaTime();
    const float mass = rigidBody->Mass();

    // 1. Lift, fading to nothing at the effective height.
    // The probe keeps IsOnGround to what it means, touching something or near the ground: a contact that
    // ended close to the ground would otherwise leave it set for the rest of the flight.
    engine::RaycastHit hit;
    bool near = false;
    if (engine::Physics::Raycast(node.Position(), -node.Up(), hit, GroundRayLength,
                                 static_cast<uint32_t>(Layers::Get().SceneLayerMasks))) {
        distanceToGround_ = hit.distance;
        pointToGround_ = hit.point;
        near = hit.distance < GroundedDistance;
    }
    IsOnGround = near || contacts_ > 0;
    const float height = rigidBody->Position().y;
    const float fade = EffectiveHeight > 0.0f ? std::clamp(height / EffectiveHeight, 0.0f, 1.0f) : 1.0f;
    lastLift_ = engine::Mathf::Lerp(0.0f, engineForce_, 1.0f - fade) * mass;
    rigidBody->AddForce(kUp * lastLift_);

    // 2. Turn and forward drive; moving forward damps the turn.
    const float x = input_.x;
    const float y = input_.y;
    const float turn =
        TurnForce * engine::Mathf::Lerp(x, x * (turnTiltForcePercent - std::abs(y)), std::max(0.0f, y));
    currentTurn_ = engine::Mathf::Lerp(currentTurn_, turn, step * TurnForce);
    rigidBody->AddRelativeTorque(kUp * (currentTurn_ * mass));
    rigidBody->AddRelativeForce(glm::vec3(0.0f, 0.0f, std::max(0.0f, y * ForwardForce) * mass));

    // 3. Tilts, smoothed, as the local rotation about the body's own heading.
    currentAimTilt_ = engine::Mathf::Lerp(currentAimTilt_, aimTiltAngle_, step);
    tilt_.x = engine::Mathf::Lerp(tilt_.x, x * TurnTiltForce, step);
    tilt_.y = engine::Mathf::Lerp(tilt_.y, y * ForwardTiltForce + currentAimTilt_, step);
    const float yaw = node.LocalEulerAngles().y;
    node.SetLocalRotation(engine::Quat::Euler(tilt_.y, yaw, -tilt_.x));
}

void HelicopterController::OnCollisionEnter(const engine::Collision& collision) {
    (void)collision;
    ++contacts_;
    IsOnGround = true;
}

void HelicopterController::OnCollisionExit(const engine::Collision& collision) {
    (void)collision;
    contacts_ = std::max(0, contacts_ - 1);
    IsOnGround = contacts_ > 0;
}

}  // namespace game
