// The AI movement's frame: the order in force becomes this frame's command, a move to a point follows its
// path corner by corner, and starts and stops are reported.
#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AIUtil.h"
#include "game/ai/Util.h"
#include "game/core/GameHelper.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

glm::vec3 Flat(glm::vec3 v) {
    return glm::vec3(v.x, 0.0f, v.z);
}

glm::vec3 NormalizedOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

}  // namespace

// Does not mark the character as moving. Callers that bypass move() set _isMoving themselves, and
// a command of speed 0 leaves it false so that the stop is reported.
void AIMovement::command(glm::vec3 direction, float speed) {
    if (CharacterMotor* motor = _motor.Get())
        motor->InputMovement(CharacterMovement(direction, speed, 0.0f, false));
}

// Probes 0.5 ahead from half a unit above the feet. When blocked, noPath chooses between turning
// to a free side and computing a new path; after a new path, or with both sides blocked, this
// frame still goes in the given direction.
void AIMovement::move(glm::vec3 direction, float speed, bool noPath) {
    const glm::vec3 origin = GetNode()->Position() + glm::vec3(0.0f, 0.5f, 0.0f);
    obstacle(false);
    if (!Util::IsFree(GetNode(), origin, direction, 0.5f, false, true)) {
        if (noPath) {
            const glm::vec3 side = glm::cross(direction, kUp);
            if (Util::IsFree(GetNode(), origin, side, 0.5f, false, true))
                direction = side;
            else if (Util::IsFree(GetNode(), origin, -side, 0.5f, false, true))
                direction = -side;
        } else {
            updatePath();
        }
    }
    command(direction, speed);
    _isMoving = true;
}

// Computes the path to _target and makes it begin at the character. From the origin with
// _srcOffset (1,0,0), corners (1,0,0) and (5,0,0) become (0,0,0), (1,0,0), (5,0,0). The offset
// serves one computation and is then cleared.
void AIMovement::updatePath() {
    const glm::vec3 position = GetNode()->Position();
    const glm::vec3 start = position + _srcOffset;
    _srcOffset = glm::vec3(0.0f);
    AIUtil::Path(_path, start, _target);
    // One slot stays free for the position that may be put in front below.
    _pathLength = std::min(_path.GetCornersNonAlloc(_pathPoints.data(), PathCapacity), PathCapacity - 1);
    _currentPathIndex = 0;
    if (_pathLength > 1 && glm::distance(_pathPoints[0], position) > 0.1f) {
        std::copy_backward(_pathPoints.begin(), _pathPoints.begin() + _pathLength,
                           _pathPoints.begin() + _pathLength + 1);
        _pathPoints[0] = position;
        ++_pathLength;
    }
    if (_pathLength > 1 && glm::distance(_pathPoints[1], _pathPoints[0]) > 0.3f)
        updateDirection(NormalizedOrZero(_pathPoints[1] - _pathPoints[0]), true);
    _positionToCheckIfReachable = _target;
    _hasCheckedIfReachable = false;
}

void AIMovement::setNavPoints(glm::vec3 from, glm::vec3 to) {
    CharacterMotor* motor = _motor.Get();
    if (!motor) return;
    // The motor's list keeps its room, so handing it the segment each frame allocates nothing.
    motor->NavPoints.clear();
    motor->NavPoints.push_back(from);
    motor->NavPoints.push_back(to);
    _hasNavPoints = true;
}

void AIMovement::clearNavPoints() {
    if (!_hasNavPoints) return;
    _hasNavPoints = false;
    if (CharacterMotor* motor = _motor.Get()) motor->NavPoints.clear();
}

void AIMovement::Update() {
    const GameWorld* world = GameWorld::Instance;
    // A suspended frame leaves _isMoving and _wasMoving as they were, so a pause is not reported
    // as a stop.
    if (!world || world->IsSuspended) return;

    _isMoving = false;
    CharacterMotor* motor = _motor.Get();
    if (!motor || !motor->IsAlive || motor->IsTeleportPoint) {
        if (_wasMoving) Message("OnStopMoving");
        _wasMoving = false;
        if (isPlayer()) obstacle(true);
        setMode(Mode::none);
        return;
    }

    if (_isCrouching) motor->InputCrouch();

    if (_isAvoidingMover) {
        // A step of 0.15 seconds at 0.1 seconds a frame moves in two updates and clears the flags
        // in the third. The current mode still runs afterwards in the same frame.
        if (_avoidingTimer > 0.0f) {
            _avoidingTimer -= GameHelper::deltaTime();
            move(_avoidDirection, 1.0f);
        } else {
            _isAvoidingMover = false;
            motor->IsAvoiding = false;
        }
    }

    if (_mode == Mode::none) {
        // An idle character still steps aside.
        checkIncomingCollisions(glm::vec3(0.0f), 1.0f);
        if (!_isMoving && isPlayer()) obstacle(true);
    } else {
        // t ignores height, and a is the sideways direction for backing off and circling: u =
        // (1,0,0) gives a = (0,0,1). Directly above or on the target all three are zero.
        const glm::vec3 t = Flat(_target - GetNode()->Position());
        const glm::vec3 u = NormalizedOrZero(t);
        const glm::vec3 a = glm::cross(u, kUp);
        if (_futureCircleDirection == 0) _circleWait = 0.0f;
        switch (_mode) {
            case Mode::inDirection:
                updateInDirection();
                break;
            case Mode::toPosition:
                updateToPosition(t, u);
                break;
            case Mode::fromPosition:
                updateFromPosition(u, a);
                break;
            case Mode::circle:
                updateCircle(a);
                break;
            case Mode::none:
                break;
        }
    }

    // Every mode, none too, remembers whether it moved, so a start and a stop are each told once.
    if (!_isMoving && _wasMoving) Message("OnStopMoving");
    if (_isMoving && !_wasMoving) Message("OnMoving");
    _wasMoving = _isMoving;
}

void AIMovement::updateInDirection() {
    // A frame spent stepping aside returns before the countdown, so it does not use up the order's
    // time.
    if (checkIncomingCollisions(_direction, _speed)) return;
    if (canMoveInDirection(_direction)) move(_direction, _speed, true);
    _inDirectionLeft -= GameHelper::deltaTime();
    if (_inDirectionLeft <= 0.0f) setMode(Mode::none);
}

void AIMovement::updateFromPosition(glm::vec3 u, glm::vec3 a) {
    _pathLength = 0;
    const glm::vec3 away = -u;
    if (checkIncomingCollisions(away, _speed)) return;
    CharacterMotor* motor = _motor.Get();
    if (canMoveInDirection(away)) {
        command(away, 1.0f);
        _isMoving = true;
        obstacle(false);
    } else {
        // _side 0 means undecided. The pick falls on 1 only when the draw favours it and that way
        // is free, and then holds until the side is blocked or a new order resets it.
        if (_side == 0) {
            _side = -1;
            if (engine::Random::Range(0, 10) < 5) _side = motor->IsFreeToMove(a, 0.5f, 0.25f) ? 1 : -1;
        }
        const float side = static_cast<float>(_side);
        // A blocked side is swapped for the other if the motor finds that one free; with neither,
        // the failure is reported but the move is still commanded.
        if (!canMoveInDirection(a * side)) {
            if (motor->IsFreeToMove(-a * side, 0.5f, 0.25f))
                _side = -_side;
            else
                Message("OnMoveFromFail");
        }
        move(a * static_cast<float>(_side), 1.0f, true);
    }
    updateDirection(away, false);
    // A count of 3 goes 2, 1, 0 and ends the escape on the third frame unless the order is
    // repeated. Frames spent avoiding return earlier and are not counted.
    if (_isRunningAwayTemp && --_runningAwayFramesLeft <= 0) {
        _isRunningAwayTemp = false;
        setMode(Mode::none);
    }
}

void AIMovement::updateCircle(glm::vec3 a) {
    _pathLength = 0;
    if (_futureCircleDirection != 0) {
        _circleWait -= GameHelper::deltaTime();
        if (_circleWait > 0.0f) return;  // stands still until the wait is over
        _side = _futureCircleDirection;
        _futureCircleDirection = 0;
    }
    if (_side == 0) {
        _side = -1;
        if (engine::Random::Range(0, 10) < 5) _side = canMoveInDirection(a) ? 1 : -1;
    }
    const glm::vec3 dir = a * static_cast<float>(_side);
    if (!canMoveInDirection(dir)) {
        if (canMoveInDirection(-dir)) {
            // The wait begins with the next frame, which then stands still until it is over; with
            // CircleDelay 0 the turn comes on that next frame.
            _circleWait = CircleDelay;
            _futureCircleDirection = -_side;
        } else {
            Message("OnCircleFail");
        }
    }
    if (checkIncomingCollisions(dir, _speed)) return;
    move(dir, 1.0f, true);
    updateDirection(dir, false);
}

// Follows the corners while the target is far and otherwise closes in on it directly.
// _currentPathIndex is the corner where the current leg starts, and nextOf() gives its end.
void AIMovement::updateToPosition(glm::vec3 t, glm::vec3 u) {
    CharacterMotor* motor = _motor.Get();
    obstacle(false);
    if (isUpdatePath) {
        isUpdatePath = false;
        updatePath();
    }
    const glm::vec3 position = GetNode()->Position();
    const float radius = bodyRadius();
    const float distance = glm::length(t);
    // Past the last corner the leg ends at _target itself.
    auto nextOf = [this](int index) { return index + 1 < _pathLength ? _pathPoints[index + 1] : _target; };

    glm::vec3 s(0.0f);
    bool onPath = true;
    if (_currentPathIndex <= _pathLength - 1) {
        s = Util::VectorToSegment(position, _pathPoints[_currentPathIndex], nextOf(_currentPathIndex));
        onPath = glm::length(s) <= maxDistanceToPath;
    }
    if (!onPath && distance > 2.0f * radius) updatePath();

    // A partial path is given up at the start of its last leg: with four corners that is index 2.
    // The arrival code below then heads straight for the target.
    const engine::NavMeshPathStatus status = _path.Status();
    const bool atPartialEnd =
        _currentPathIndex >= _pathLength - 2 && status == engine::NavMeshPathStatus::PathPartial;

    // Reachability is told once per computed path, and only for a path there is.
    if (!_hasCheckedIfReachable && status != engine::NavMeshPathStatus::PathInvalid) {
        _hasCheckedIfReachable = true;
        const auto& corners = _path.Corners();
        if (corners.empty() || glm::distance(corners.back(), _positionToCheckIfReachable) >= 0.2f)
            Message("OnPositionUnreachable", _positionToCheckIfReachable);
    }

    const float arriveDistance = std::max(2.0f * radius, StoppingDistance);
    if (!atPartialEnd && distance > arriveDistance) {
        if (_path.Status() == engine::NavMeshPathStatus::PathInvalid || _pathLength == 0) updatePath();
        glm::vec3 next = nextOf(_currentPathIndex);
        if (!AIUtil::IsPositionOnNavMesh(next)) {
            updatePath();
            next = nextOf(_currentPathIndex);
        }
        const glm::vec3 start = _pathLength > 0 ? _pathPoints[_currentPathIndex] : position;
        const glm::vec3 segment = next - start;
        const float segmentLength = glm::length(segment);
        // The corner counts as passed once the position, projected on the leg, reaches its length:
        // on a leg from (0,0,0) to (4,0,0), standing at (4.1,0,1) gives 4.1. Coming within the
        // body radius also counts, except on the first leg.
        const bool passed =
            (segmentLength > 0.0f && glm::dot(position - start, segment / segmentLength) >= segmentLength) ||
            (_currentPathIndex != 0 && glm::distance(position, next) <= radius);
        if (passed) {
            if (_currentPathIndex + 1 < _pathLength) {
                ++_currentPathIndex;
                next = nextOf(_currentPathIndex);
            } else {
                next = _target;
            }
        }

        glm::vec3 dir = NormalizedOrZero(Flat(next - position));
        if (checkIncomingCollisions(dir, _speed)) {
            clearNavPoints();
            return;
        }
        const float toNext = glm::length(Flat(next - position));
        if (toNext < 0.2f && _currentPathIndex + 1 < _pathLength) {
            // lastCorner is tested before the dot product, which would otherwise read beyond the
            // path. The dot test moves on early when the following corner lies sideways or behind:
            // offsets (0.1,0,0) and (0,0,3) give 0.
            const bool lastCorner = _currentPathIndex + 2 >= _pathLength;
            if (toNext <= 0.07f || lastCorner ||
                glm::dot(next - position, _pathPoints[_currentPathIndex + 2] - position) <= 0.1f)
                ++_currentPathIndex;
        }
        // Steers back to the leg: dir (1,0,0) and s (0,0,0.5) give about (0.89,0,0.45).
        if (glm::length(s) > 0.25f * radius) dir = NormalizedOrZero(dir + s);
        if (glm::dot(dir, _direction) < 0.9f) updateDirection(dir, false);
        move(dir, _speed);
        // Comes after move(), which may have replaced the path and reset the index.
        setNavPoints(_pathLength > 0 ? _pathPoints[_currentPathIndex] : position, nextOf(_currentPathIndex));
        return;
    }

    // Arriving: straight at the target, the last bit eased, and placed exactly on it.
    clearNavPoints();
    // clearNavPoints() acts only on points set by this component; any others are removed here.
    if (!motor->NavPoints.empty()) motor->NavPoints.clear();
    motor->InputReadyEnterCover();
    if (StoppingDistance > 0.25f * radius && distance <= StoppingDistance) {
        command(u, 0.0f);
        setMode(Mode::none);
    } else if (distance > 0.25f * radius) {
        if (checkIncomingCollisions(u, _speed)) {
            move(u, 0.5f);
        } else if (distance <= 0.5f * radius) {
            // With a radius of 0.4 this is the band from 0.1 to 0.2. command() is used rather than
            // move(), so _isMoving is set by hand.
            command(u, 0.5f);
            motor->InputImmediateCoverSearch();
            GetNode()->SetPosition(Util::Lerp(position, _target, 6.0f));
            _isMoving = true;
        } else {
            move(u, motor->IsInCover() ? 1.0f : 0.5f);
        }
    } else {
        command(u, 0.0f);
        // This also takes over the target's height, which the distance left out.
        GetNode()->SetPosition(_target);
        setMode(Mode::none);
    }
}

}  // namespace game
