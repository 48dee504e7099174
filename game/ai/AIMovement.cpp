/*
 * Turns movement orders into motor commands, one per frame. An order stores the destination and
 * fills the motor's `NavPoints` with corners; `Update` then trims that shared list and steers at
 * corner 1 until the stopping distance is reached. A step aside started by `ToAvoidFrom` takes
 * precedence while its timer runs, and the path goes on afterwards because its corners stay in
 * place. Orders to a point do nothing until `Awake` has found a motor.
 */
#include "game/ai/AIMovement.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/GameHelper.h"

namespace game {

namespace {
constexpr float kNewPathDistance = 0.3f;
constexpr float kCornerReached = 0.1f;
constexpr float kAvoidSeconds = 0.15f;
// An offset shorter than this is treated as having no usable direction.
constexpr float kNear = 0.1f;
}  // namespace

AIMovement* AIMovement::GetMovement(const Actor* actor) {
    if (!actor || !actor->GetNode()) return nullptr;
    return actor->GetNode()->GetComponent<AIMovement>();
}

AIMovement::AIMovement() {
    RegisterMessage("ToRunTo", &AIMovement::ToRunTo);
}

void AIMovement::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "StoppingDistance", StoppingDistance);
    engine::FieldReader::Read(fields, "RollTriggerDistance", RollTriggerDistance);
    engine::FieldReader::Read(fields, "RollUnobstructedDistance", RollUnobstructedDistance);
    // With a negative distance the arrival test in `Update` could never hold, so a move would not
    // end.
    if (StoppingDistance < 0.0f) StoppingDistance = 0.0f;
}

void AIMovement::Awake() {
    _motor = GetNode()->GetComponent<CharacterMotor>();
}

void AIMovement::ToRunTo(glm::vec3 destination) {
    moveTo(destination, 1.0f);
}

void AIMovement::ToSprintTo(glm::vec3 destination, glm::vec3 offset) {
    SourceOffset = offset;
    moveTo(destination, 2.0f);
}

void AIMovement::ToSprintToCover(glm::vec3 destination, glm::vec3 offset) {
    ToSprintTo(destination, offset);
    CharacterMotor* motor = _motor.Get();
    if (!motor || RollTriggerDistance <= 0.0f) return;
    glm::vec3 toTarget = destination - GetNode()->Position();
    toTarget.y = 0.0f;
    const float distance = glm::length(toTarget);
    if (distance <= kNewPathDistance || distance >= RollTriggerDistance) return;
    // Yaw runs from +z toward +x, hence x before z: a target at offset (1, 0, 0) gives 90, and the
    // tries go 90, 100, 80, 110 and so on. If none is free, the plain sprint ordered above
    // remains.
    const float angle = std::atan2(toTarget.x, toTarget.z) * engine::Mathf::Rad2Deg;
    for (float turn : {0.0f, 10.0f, -10.0f, 20.0f, -20.0f, 30.0f, -30.0f}) {
        const float yaw = (angle + turn) * engine::Mathf::Deg2Rad;
        const glm::vec3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
        if (motor->IsFreeToMove(direction, RollUnobstructedDistance, 0.5f)) {
            motor->InputRoll(angle + turn);
            return;
        }
    }
}

void AIMovement::Stop() {
    if (!_isMoving) return;
    _isMoving = false;
    if (CharacterMotor* motor = _motor.Get()) motor->NavPoints.clear();
}

// The length of v is the distance probed, so the unit vectors from `ToAvoidFrom` look one unit
// ahead.
bool AIMovement::canMoveInDirection(glm::vec3 v) const {
    if (!engine::NavMesh::IsBuilt()) return true;
    const glm::vec3 from = GetNode()->Position();
    engine::NavMeshHit hit;
    return !engine::NavMesh::Raycast(from, from + v, hit, engine::NavMesh::AllAreas);
}

void AIMovement::avoid(glm::vec3 direction, float speed) {
    _avoidingTimer = kAvoidSeconds;
    _isAvoidingMover = true;
    _avoidDirection = direction;
    CharacterMotor* motor = _motor.Get();
    if (!motor) return;
    motor->IsAvoiding = true;
    motor->InputMovement(CharacterMovement(direction, speed));
}

bool AIMovement::ToAvoidFrom(glm::vec3 position, glm::vec3 direction, float speed) {
    const glm::vec3 own = GetNode()->Position();
    glm::vec3 away = own - position;
    // Normalizing a near-zero offset would give no meaningful direction, so a random one stands
    // in.
    if (glm::length(away) < kNear) {
        const float yaw = engine::Random::Range(0.0f, 360.0f) * engine::Mathf::Deg2Rad;
        away = glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
    }
    glm::vec3 d = glm::normalize(away);
    if (!canMoveInDirection(d)) {
        // Step off the line the pusher looks along instead.
        const glm::vec3 end = position + direction * 100.0f;
        const glm::vec3 line = end - position;
        const float lengthSq = glm::dot(line, line);
        // The clamp keeps c, the nearest point, on the segment. With position at the origin,
        // direction (0, 0, 1) and own at (0.5, 0, 2), t is 200 / 10000 = 0.02, c is (0, 0, 2) and
        // the step goes along (1, 0, 0).
        const float t =
            lengthSq > 0.0f ? glm::clamp(glm::dot(own - position, line) / lengthSq, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 c = position + line * t;
        if (glm::length(own - c) < kNear) {
            // Here own - c is too short to normalize, so both horizontal perpendiculars are tried:
            // for d = (0, 0, 1), first -x, then +x.
            const glm::vec3 side = glm::cross(d, glm::vec3(0.0f, 1.0f, 0.0f));
            if (canMoveInDirection(side)) {
                d = side;
            } else if (canMoveInDirection(-side)) {
                d = -side;
            } else {
                return false;
            }
        } else {
            d = glm::normalize(own - c);
            if (!canMoveInDirection(d)) return false;
        }
    }
    avoid(d, speed);
    return true;
}

void AIMovement::moveTo(glm::vec3 destination, float magnitude) {
    CharacterMotor* motor = _motor.Get();
    if (!motor) return;
    _magnitude = magnitude;
    // Measured from the stored destination, not the latest order, so small shifts add up: a target
    // drifting by 0.2 per order keeps the path once and replans on the second order. The pace set
    // above applies either way.
    if (_isMoving && glm::length(destination - _destination) <= kNewPathDistance) return;
    _destination = destination;
    _isMoving = true;
    const glm::vec3 from = GetNode()->Position();
    motor->NavPoints.clear();
    if (engine::NavMesh::CalculatePath(from, destination, engine::NavMesh::AllAreas, _path) &&
        _path.Corners().size() >= 2) {
        for (const glm::vec3& corner : _path.Corners()) motor->NavPoints.push_back(corner);
        // The last corner must equal `_destination`, which `Update` measures arrival against.
        motor->NavPoints.back() = destination;
    } else {
        motor->NavPoints.push_back(from);
        motor->NavPoints.push_back(destination);
    }
}

void AIMovement::Update() {
    if (_isAvoidingMover) {
        CharacterMotor* motor = _motor.Get();
        // The timer is tested before it is reduced, so the frame that uses it up still steps
        // aside; the next one clears the flag and continues with the path.
        if (_avoidingTimer > 0.0f && motor) {
            _avoidingTimer -= GameHelper::deltaTime();
            motor->InputMovement(CharacterMovement(_avoidDirection, 1.0f));
            return;
        }
        _isAvoidingMover = false;
        if (motor) motor->IsAvoiding = false;
    }
    if (!_isMoving) return;
    CharacterMotor* motor = _motor.Get();
    // The code below indexes corners 0 and 1, so a shorter list ends the move.
    if (!motor || !motor->IsAlive || motor->NavPoints.size() < 2) {
        _isMoving = false;
        if (motor) motor->NavPoints.clear();
        return;
    }
    std::vector<glm::vec3>& corners = motor->NavPoints;
    const glm::vec3 position = GetNode()->Position();
    corners[0] = position;
    auto flat = [](glm::vec3 v) { return glm::vec3(v.x, 0.0f, v.z); };
    // Corners passed drop out; the last one is the destination.
    while (corners.size() > 2 && glm::length(flat(corners[1] - position)) < kCornerReached)
        corners.erase(corners.begin() + 1);
    const glm::vec3 toEnd = flat(_destination - position);
    // Arrival counts only on the last segment, so a path that winds past its destination, behind a
    // wall for example, does not end early. Height is ignored.
    if (corners.size() == 2 && glm::length(toEnd) <= StoppingDistance) {
        Stop();
        return;
    }
    const glm::vec3 toCorner = flat(corners[1] - position);
    const float length = glm::length(toCorner);
    // Guards the division below; no command goes out this frame and the move stays in force.
    if (length < 1e-4f) return;
    motor->InputMovement(CharacterMovement(toCorner / length, _magnitude));
}

}  // namespace game
