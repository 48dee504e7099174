// The orders of the AI movement, its settings and its registry by actor.
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AISettings.h"
#include "game/ai/Cover.h"
#include "game/ai/Util.h"

namespace game {

namespace {

// Up to this distance a new destination keeps the running path, and ToSprintToCover() does not
// roll.
constexpr float kNewPathDistance = 0.3f;
// An order to go in a direction runs out after this time unless it is repeated.
constexpr float kDirectionSeconds = 0.3f;
constexpr int kEscapeFrames = 3;
constexpr int kMostPathCorners = 256;

// The registry holds pointers it does not own; OnEnable() adds them and OnDisable() removes them.
// As a local static it is built on first use, whatever the start order of other statics.
std::unordered_map<const Actor*, AIMovement*>& Movements() {
    static std::unordered_map<const Actor*, AIMovement*> movements;
    return movements;
}

}  // namespace

// Finds only a movement that is enabled and registered; a null actor gives null.
AIMovement* AIMovement::GetMovement(const Actor* actor) {
    if (!actor) return nullptr;
    const auto& movements = Movements();
    const auto found = movements.find(actor);
    return found != movements.end() ? found->second : nullptr;
}

// ToSprintTo() and ToSprintToCover() take two arguments and are not among the messages registered
// here.
AIMovement::AIMovement() {
    RegisterMessage("ToWalkTo", &AIMovement::ToWalkTo);
    RegisterMessage("ToRunTo", &AIMovement::ToRunTo);
    RegisterMessage("ToWalkInDirection", &AIMovement::ToWalkInDirection);
    RegisterMessage("ToRunInDirection", &AIMovement::ToRunInDirection);
    RegisterMessage("ToSprintInDirection", &AIMovement::ToSprintInDirection);
    RegisterMessage("ToWalkFrom", &AIMovement::ToWalkFrom);
    RegisterMessage("ToRunFrom", &AIMovement::ToRunFrom);
    RegisterMessage("ToSprintFrom", &AIMovement::ToSprintFrom);
    RegisterMessage("ToKeepSprintingFrom", &AIMovement::ToKeepSprintingFrom);
    RegisterMessage("ToCircle", &AIMovement::ToCircle);
    RegisterMessage("ToStopMoving", &AIMovement::ToStopMoving);
    RegisterMessage("ToCrouch", &AIMovement::ToCrouch);
    RegisterMessage("ToStopCrouching", &AIMovement::ToStopCrouching);
    RegisterMessage("OnThreatPosition", &AIMovement::OnThreatPosition);
}

// ObstructionRadius is the search radius of checkIncomingCollisions(), maxDistanceToPath the drift
// that triggers a new path, and CircleDelay the pause before circling turns round.
void AIMovement::Load(const nlohmann::json& fields) {
    AISettings::ReadNonNegative(fields, "RollTriggerDistance", RollTriggerDistance, "AIMovement");
    AISettings::ReadNonNegative(fields, "RollUnobstructedDistance", RollUnobstructedDistance, "AIMovement");
    AISettings::ReadNonNegative(fields, "CircleDelay", CircleDelay, "AIMovement");
    AISettings::ReadNonNegative(fields, "ObstructionRadius", ObstructionRadius, "AIMovement");
    AISettings::ReadNonNegative(fields, "maxDistanceToPath", maxDistanceToPath, "AIMovement");
    AISettings::ReadNonNegative(fields, "StoppingDistance", StoppingDistance, "AIMovement");
}

void AIMovement::Awake() {
    engine::Node* node = GetNode();
    _motor = node->GetComponent<CharacterMotor>();
    _actor = node->GetComponent<Actor>();
    _obstacle = node->GetComponent<engine::NavMeshObstacle>();
    // Room for the longest path the navmesh gives, so no later computation allocates.
    _path.Reserve(kMostPathCorners);
}

void AIMovement::OnEnable() {
    // Awake() may have found no Actor, so it is looked up again here.
    if (!_actor) _actor = GetNode()->GetComponent<Actor>();
    const Actor* actor = _actor.Get();
    if (!actor) return;
    // A second movement of the same actor leaves the first one registered.
    if (Movements().emplace(actor, this).second) _registeredFor = actor;
}

void AIMovement::OnDisable() {
    // _registeredFor is set only when this component made the entry. The key is the stored
    // pointer, so the lookup does not touch the actor itself.
    if (_registeredFor) {
        auto& movements = Movements();
        const auto found = movements.find(_registeredFor);
        if (found != movements.end() && found->second == this) movements.erase(found);
        _registeredFor = nullptr;
    }
    setMode(Mode::none);
    // A character put away (back to the pool) comes back without its old step, crouch or escape.
    if (_isAvoidingMover)
        if (CharacterMotor* motor = _motor.Get()) motor->IsAvoiding = false;
    _isAvoidingMover = false;
    _avoidingTimer = 0.0f;
    _isCrouching = false;
    _isRunningAwayTemp = false;
    _runningAwayFramesLeft = 0;
    _futureCircleDirection = 0;
    _circleWait = 0.0f;
    _srcOffset = glm::vec3(0.0f);
    // Cleared without a message, so being disabled does not report OnStopMoving.
    _wasMoving = false;
    _isMoving = false;
}

// Mode changes go through here so that leaving a move to a point takes its segment out of the
// motor.
void AIMovement::setMode(Mode mode) {
    if (mode != Mode::toPosition) clearNavPoints();
    _mode = mode;
}

void AIMovement::moveTo(glm::vec3 destination, float speed) {
    // A move under way to (almost) the same point keeps its path; any other order starts a new one.
    const bool keepPath =
        _mode == Mode::toPosition && glm::distance(destination, _target) <= kNewPathDistance;
    // keepPath has to be worked out before this call, which changes _mode.
    setMode(Mode::toPosition);
    obstacle(false);
    if (!keepPath) {
        _target = destination;
        _pathLength = 0;
        _currentPathIndex = 0;
        isUpdatePath = true;
        // The path is ready at once, so whoever gave the order can read it in the same frame; an order
        // given before the component woke up is computed on its first frame.
        if (IsActiveAndEnabled()) {
            isUpdatePath = false;
            updatePath();
        }
    }
    // A repeated order 0.2 away keeps the old _target and path and takes over only the new speed.
    _speed = speed;
}

void AIMovement::ToWalkTo(glm::vec3 destination) {
    moveTo(destination, 0.5f);
}

void AIMovement::ToRunTo(glm::vec3 destination) {
    moveTo(destination, 1.0f);
}

void AIMovement::ToSprintTo(glm::vec3 destination, glm::vec3 offset) {
    // Set before moveTo(), whose path computation uses and clears it.
    _srcOffset = offset;
    moveTo(destination, 2.0f);
}

void AIMovement::ToSprintToCover(glm::vec3 destination, glm::vec3 offset) {
    ToSprintTo(destination, offset);
    CharacterMotor* motor = _motor.Get();
    if (!motor) return;
    const glm::vec3 feet = GetNode()->Position();
    const glm::vec3 d = destination - feet;
    const float distance = glm::length(d);
    // The roll comes on top of the sprint order, for a cover farther than 0.3 and nearer than
    // RollTriggerDistance.
    if (distance <= kNewPathDistance || distance >= RollTriggerDistance) return;
    float angle = Util::HorizontalAngle(d);
    if (Util::TryUnobstructedAngle(_actor.Get(), feet + glm::vec3(0.0f, 0.1f, 0.0f), angle, 30.0f,
                                   RollUnobstructedDistance, 3))
        motor->InputRoll(angle);
}

void AIMovement::ToWalkInDirection(glm::vec3 direction) {
    setMode(Mode::inDirection);
    _speed = 0.5f;
    _inDirectionLeft = kDirectionSeconds;
    updateDirection(direction, true);
}

void AIMovement::ToRunInDirection(glm::vec3 direction) {
    ToWalkInDirection(direction);
    // Overrides the 0.5 that ToWalkInDirection() has just set, so it has to come after.
    _speed = 1.0f;
}

void AIMovement::ToSprintInDirection(glm::vec3 direction) {
    ToWalkInDirection(direction);
    _speed = 2.0f;
}

// _target holds the threat to move away from, not a destination, and _side 0 makes
// updateFromPosition() choose a side afresh.
void AIMovement::ToWalkFrom(glm::vec3 threat) {
    setMode(Mode::fromPosition);
    _target = threat;
    _speed = 0.5f;
    _side = 0;
}

void AIMovement::ToRunFrom(glm::vec3 threat) {
    ToWalkFrom(threat);
}

void AIMovement::ToSprintFrom(glm::vec3 threat) {
    const glm::vec3 position = GetNode()->Position();
    const glm::vec3 d = position - threat;
    const float distance = glm::length(d);
    if (CharacterMotor* motor = _motor.Get(); motor && distance < RollTriggerDistance) {
        const glm::vec3 origin = position + glm::vec3(0.0f, 0.5f, 0.0f);
        // Within 0.01 of the threat there is no usable heading away from it, so that case passes
        // none.
        const float angle =
            distance > 0.01f
                ? Util::RandomUnobstructedAngle(GetNode(), origin, Util::HorizontalAngle(d), 90.0f, 2.0f, 10)
                : Util::RandomUnobstructedAngle(GetNode(), origin, 2.0f, 10);
        motor->InputRoll(angle);
    }
    ToWalkFrom(threat);
    // Drops a short escape left running by ToKeepSprintingFrom(), so this flight does not end
    // after its few frames.
    _isRunningAwayTemp = false;
    _runningAwayFramesLeft = 0;
}

// Lasts kEscapeFrames counted frames, so the caller has to repeat it to keep the character
// running.
void AIMovement::ToKeepSprintingFrom(glm::vec3 threat) {
    ToWalkFrom(threat);
    _isRunningAwayTemp = true;
    _runningAwayFramesLeft = kEscapeFrames;
}

void AIMovement::ToCircle(glm::vec3 threat) {
    _target = threat;
    _side = 0;
    setMode(Mode::circle);
    _speed = 0.5f;
    Cover* cover = nullptr;
    glm::vec3 point(0.0f);
    // A cover near the threat can settle the side; otherwise 0 stays and updateCircle() picks one.
    // A point towards the cover's right gives -1, any other gives 1.
    if (Util::GetClosestCover(threat, 3.0f, cover, point) && cover) {
        const glm::vec3 toPoint = point - GetNode()->Position();
        if (glm::dot(cover->Forward(), toPoint) < 2.0f)
            _side = glm::dot(cover->Right(), toPoint) > 0.0f ? -1 : 1;
    }
}

void AIMovement::ToStopMoving() {
    setMode(Mode::none);
}

void AIMovement::OnThreatPosition(glm::vec3 position) {
    // In a move to a point _target is the destination, and a threat report must not redirect it.
    if (_mode == Mode::fromPosition || _mode == Mode::circle) _target = position;
}

glm::vec3 AIMovement::Destination() const {
    return _mode == Mode::toPosition ? _target : GetNode()->Position();
}

// For unit vectors 0.95 is about 18 degrees. Smaller turns leave _direction as it was, so they add
// up: of two turns by 10 degrees the second is reported.
void AIMovement::updateDirection(glm::vec3 v, bool force) {
    if (force || glm::dot(_direction, v) < 0.95f) {
        _direction = v;
        Message("OnWalkDirection", v);
    }
}

void AIMovement::obstacle(bool on) {
    engine::NavMeshObstacle* component = _obstacle.Get();
    if (component && component->Enabled() != on) component->SetEnabled(on);
}

bool AIMovement::isPlayer() const {
    const Actor* actor = _actor.Get();
    return actor && actor->IsPlayer();
}

// Without an Actor the radius is 0 and the start of arrival depends on StoppingDistance alone.
float AIMovement::bodyRadius() const {
    const Actor* actor = _actor.Get();
    return actor ? actor->BodyRadius() : 0.0f;
}

// Tests the navmesh as far as v is long, so a unit vector looks one unit ahead. The raycast is
// true when an edge is in the way; while no navmesh is built every direction counts as free.
bool AIMovement::canMoveInDirection(glm::vec3 v) const {
    if (!engine::NavMesh::IsBuilt()) return true;
    const glm::vec3 from = GetNode()->Position();
    engine::NavMeshHit hit;
    return !engine::NavMesh::Raycast(from, from + v, hit, engine::NavMesh::AllAreas);
}

}  // namespace game
