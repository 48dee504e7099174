/*
 * Keeps a walking character's body at one of a few fixed turns from its walk. The announced
 * direction is stored and stays in force, as nothing here clears it; each update passes a point
 * along it to the body target method, which snaps the aim and hands the motor a point to turn to.
 * The motor is looked up on waking, and without it nothing is aimed.
 */
#include "game/ai/AIWalkDirection.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/template/FieldReader.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AISettings.h"
#include "game/ai/Util.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

/// How far ahead along the walk the body looks.
constexpr float kLookAhead = 8.0f;
/// How far out the snapped body target is placed.
constexpr float kSnapReach = 10.0f;

}  // namespace

AIWalkDirection::AIWalkDirection() {
    RegisterMessage("OnWalkDirection", &AIWalkDirection::OnWalkDirection);
}

void AIWalkDirection::Load(const nlohmann::json& fields) {
    AISettings::ReadNonNegative(fields, "Speed", Speed, "AIWalkDirection");
}

void AIWalkDirection::Awake() {
    _motor = GetNode()->GetComponent<CharacterMotor>();
}

void AIWalkDirection::OnWalkDirection(glm::vec3 direction) {
    _direction = direction;
    _hasDirection = true;
}

void AIWalkDirection::Update() {
    if (const GameWorld* world = GameWorld::Instance; world && world->IsSuspended) return;
    const CharacterMotor* motor = _motor.Get();
    if (!motor || !motor->IsAlive || !_hasDirection || !motor->IsMoving()) return;
    // The aim lies along the walk itself, so from here the snap is 0; the default speed of 6 asks
    // for 12.
    SetBodyTarget(GetNode()->Position() + _direction * kLookAhead, 2.0f * Speed);
}

float AIWalkDirection::ClosestSnap(float walkAngle, float aimAngle) {
    float best = SnapAngles[0];
    // For a walk angle of 0 and an aim angle of 80 the differences are 80, 170, 10 and 100, so the
    // snap is 90.
    float bestDifference = std::abs(engine::Mathf::DeltaAngle(walkAngle + best, aimAngle));
    for (size_t i = 1; i < SnapAngles.size(); ++i) {
        const float difference = std::abs(engine::Mathf::DeltaAngle(walkAngle + SnapAngles[i], aimAngle));
        // Strictly smaller: a tie keeps the earlier snap.
        if (difference < bestDifference) {
            best = SnapAngles[i];
            bestDifference = difference;
        }
    }
    return best;
}

void AIWalkDirection::SetBodyTarget(glm::vec3 target, float speed) {
    CharacterMotor* motor = _motor.Get();
    if (!motor) return;
    if (!_hasDirection) {
        motor->SetBodyTarget(target, speed);
        return;
    }
    const glm::vec3 own = GetNode()->Position();
    const float walk = Util::HorizontalAngle(_direction);
    const float snapped = walk + ClosestSnap(walk, Util::HorizontalAngle(target - own));
    // Only the target's angle counts; its distance is replaced by the fixed reach.
    motor->SetBodyTarget(own + Util::HorizontalVector(snapped) * kSnapReach, speed);
}

}  // namespace game
