/*
 * Turns cover orders into a target cover and steers the motor into it. An order stores its pivot
 * and mode and fills the candidate cache; Update counts the wait down, and runSearch then hands
 * the first candidate that passes IsValid to takeCover, which registers the character and sends it
 * off. From then on Update compares the target with the motor's current and potential cover and
 * issues inputs until the character has settled. The target and the registered cover are separate
 * handles: dropping the target releases nothing until updateRegistration or unregister runs.
 */
#include "game/ai/CloseToCover.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AISettings.h"
#include "game/ai/AIUtil.h"
#include "game/ai/Cover.h"
#include "game/ai/Util.h"

namespace game {

namespace {
/// Two frames pass between a search order and the search.
constexpr int kSearchWait = 2;
/// Another user within this distance of a position holds it.
constexpr float kUserThreshold = 1.0f;
/// Within this of the target position the character has arrived.
constexpr float kArrived = 0.5f;
/// A report of an unreachable position this close to the target position concerns the target.
constexpr float kUnreachableMatch = 0.2f;
/// A threat is watched from the standing head to this far above its position.
constexpr float kThreatHeight = 2.0f;
/// Walks along a tall cover to its corner at this speed.
constexpr float kCornerWalk = 0.5f;

}  // namespace

// The handlers differ in their argument, so a sender has to pass the type the handler takes.
// "ToStopMoving" is also sent by this component, which therefore receives its own message.
CloseToCover::CloseToCover() {
    RegisterMessage("ToTakeCover", &CloseToCover::ToTakeCover);
    RegisterMessage("ToTakeCoverAgainst", &CloseToCover::ToTakeCoverAgainst);
    RegisterMessage("ToTakeDefenseCover", &CloseToCover::ToTakeDefenseCover);
    RegisterMessage("ToSwitchCover", &CloseToCover::ToSwitchCover);
    RegisterMessage("ToTakeCoverCloseTo", &CloseToCover::ToTakeCoverCloseTo);
    RegisterMessage("ToKeepCloseTo", &CloseToCover::ToKeepCloseTo);
    RegisterMessage("ToRunToCovers", &CloseToCover::ToRunToCovers);
    RegisterMessage("ToWalkToCovers", &CloseToCover::ToWalkToCovers);
    RegisterMessage("ToStopMoving", &CloseToCover::ToStopMoving);
    RegisterMessage("ToLeaveCover", &CloseToCover::ToLeaveCover);
    RegisterMessage("OnHoldPosition", &CloseToCover::OnHoldPosition);
    RegisterMessage("OnThreatPosition", &CloseToCover::OnThreatPosition);
    RegisterMessage("OnMaxCoverPivotDistance", &CloseToCover::OnMaxCoverPivotDistance);
    RegisterMessage("OnNoMaxCoverPivotDistance", &CloseToCover::OnNoMaxCoverPivotDistance);
    RegisterMessage("OnPositionUnreachable", &CloseToCover::OnPositionUnreachable);
}

void CloseToCover::Load(const nlohmann::json& fields) {
    AISettings::ReadNonNegative(fields, "MaxLowCoverThreatAngle", MaxLowCoverThreatAngle, "CloseToCover");
    AISettings::ReadNonNegative(fields, "MaxTallCoverThreatAngle", MaxTallCoverThreatAngle, "CloseToCover");
    AISettings::ReadNonNegative(fields, "MaxDefenseAngle", MaxDefenseAngle, "CloseToCover");
    AISettings::ReadNonNegative(fields, "MinDefenselessDistance", MinDefenselessDistance, "CloseToCover");
    AISettings::ReadNonNegative(fields, "MaxCoverDistance", MaxCoverDistance, "CloseToCover");
    AISettings::ReadNonNegative(fields, "MinSwitchDistance", MinSwitchDistance, "CloseToCover");
    AISettings::ReadNonNegative(fields, "AvoidDistance", AvoidDistance, "CloseToCover");
}

// Either handle may stay empty: Update does nothing without both, and IsValid refuses every
// candidate without the actor.
void CloseToCover::Awake() {
    _actor = GetNode()->GetComponent<Actor>();
    _motor = GetNode()->GetComponent<CharacterMotor>();
}

void CloseToCover::OnDisable() {
    // A character that is gone or put back in the pool holds no place behind its cover, and its next
    // life starts without the orders of this one.
    unregister();
    _isRunning = true;
    dropTarget();
    _hasPivot = _isPivotThreat = false;
    _askedToStopMoving = _hasTakenRightCover = false;
    // Back to a limit of 0 in force, so a distance granted in this life does not carry over to the
    // next.
    _hasMaxPivotDistance = true;
    _maxPivotDistance = 0.0f;
    _isTakingAnyCover = false;
    _hasKeepCloseTo = false;
    _enemiesValid = false;
    _mode = TakeMode::none;
    _wait = 0;
    _unreachableCover.Reset();
    _cache.Items.clear();
}

// --- orders ------------------------------------------------------------------------------------------

void CloseToCover::search(TakeMode mode) {
    _isTakingAnyCover = false;
    dropTarget();
    if (IsActiveAndEnabled()) {
        // The list is made while the character is still registered at its previous target, so its own
        // entry hides that place from this search.
        if (_hasKeepCloseTo)
            _cache.Reset(_keepCloseTo.Position, _keepCloseTo.Distance, true);
        else
            _cache.Reset(GetNode()->Position(), MaxCoverDistance, true);
        // A further order during the wait overwrites the mode and restarts the count, so only the
        // latest one is searched. From 2, the next two updates count to 1 and 0 and the third runs
        // the search.
        _mode = mode;
        _wait = kSearchWait;
        Message("OnCoverSearch");
    }
    // The target is empty here, so this only releases the previous cover. It has to stay behind
    // the cache reset, which still needs the old entry.
    updateRegistration();
}

// Clearing the pivot reduces IsValid to the unreachable, keep-close and free-position tests;
// enemies, sight and path are not looked at.
void CloseToCover::ToTakeCover() {
    _hasPivot = false;
    search(TakeMode::takeCover);
}

// The pivot is read when the search runs, not here, so an "OnThreatPosition" arriving during the
// wait still moves it.
void CloseToCover::ToTakeCoverAgainst(glm::vec3 threat) {
    _pivot = threat;
    _hasPivot = true;
    _isPivotThreat = true;
    search(TakeMode::takeCoverAgainst);
}

// With the threat flag off, IsValid replaces the line-of-sight test by the defense angle test.
void CloseToCover::ToTakeDefenseCover(glm::vec3 position) {
    _pivot = position;
    _hasPivot = true;
    _isPivotThreat = false;
    search(TakeMode::takeDefense);
}

// Sets no pivot of its own: the search measures against the one left by the last order or threat
// report.
void CloseToCover::ToSwitchCover() {
    search(TakeMode::switchCover);
}

// Without a point the order is ignored and the present target stays. A point that is itself moving
// is represented by its destination, so the cover is chosen where it is heading. The list reaches
// MaxCoverDistance around that place; runSearch then narrows it to the radius.
void CloseToCover::ToTakeCoverCloseTo(const RegroupPoint& point) {
    if (!point.Point) return;
    _closeToRadius = point.Radius;
    const AIMovement* movement = point.Point->GetComponent<AIMovement>();
    _closeToPosition = movement ? movement->Destination() : point.Point->Position();
    _isTakingAnyCover = false;
    dropTarget();
    if (IsActiveAndEnabled()) {
        _cache.Reset(_closeToPosition, MaxCoverDistance, true);
        _mode = TakeMode::takeCloseTo;
        _wait = kSearchWait;
        Message("OnCoverSearch");
    }
    updateRegistration();
}

// Only stores the limit: it starts no search and keeps the target. It recentres the lists made by
// search and is tested in IsValid, so a present target outside it can become invalid when there is
// a pivot.
void CloseToCover::ToKeepCloseTo(const KeepCloseTo& order) {
    _keepCloseTo = order;
    _hasKeepCloseTo = true;
}

// A stop received while in the target cover keeps that target. Anywhere else the target is given
// up, and the registration follows in the next Update.
void CloseToCover::ToStopMoving() {
    if (_sendingStop) return;
    const Actor* actor = _actor.Get();
    const Cover* current = actor ? actor->Cover() : nullptr;
    if (current == _targetCover.Get()) return;
    _isTakingAnyCover = false;
    dropTarget();
}

// With neither a target nor the any-cover flag, Update tells the motor to leave whatever cover it
// is in.
void CloseToCover::ToLeaveCover() {
    _isTakingAnyCover = false;
    dropTarget();
    updateRegistration();
}

// The flag lets Update adopt the cover the motor has at hand instead of leaving it.
void CloseToCover::OnHoldPosition(glm::vec3) {
    _isTakingAnyCover = true;
    dropTarget();
    updateRegistration();
}

// Does not set _hasPivot, so a threat report alone does not bring the pivot rules into force.
// After a defense order it turns the defended point into a threat.
void CloseToCover::OnThreatPosition(glm::vec3 position) {
    _pivot = position;
    _isPivotThreat = true;
}

void CloseToCover::OnMaxCoverPivotDistance(float distance) {
    _hasMaxPivotDistance = true;
    _maxPivotDistance = distance;
}

void CloseToCover::OnNoMaxCoverPivotDistance() {
    _hasMaxPivotDistance = false;
}

// A report 0.1 from the target position counts, one 0.5 away does not. The whole cover is then
// refused, at all its positions, until another cover is reported or the component is disabled. The
// target itself stays set.
void CloseToCover::OnPositionUnreachable(glm::vec3 position) {
    Cover* target = _targetCover.Get();
    if (target && glm::distance(position, _targetPosition) <= kUnreachableMatch) _unreachableCover = target;
}

// --- registration ------------------------------------------------------------------------------------

void CloseToCover::unregister() {
    // Goes by the cover that holds the entry, since the target has often been dropped or replaced
    // by now.
    Cover* registered = _registeredCover.Get();
    if (registered) registered->UnregisterUser(_actor.Get());
    _registeredCover.Reset();
}

void CloseToCover::updateRegistration() {
    Actor* actor = _actor.Get();
    Cover* target = _targetCover.Get();
    // The old entry has to be removed before the handle is overwritten, because unregister finds
    // the cover through it.
    if (_registeredCover.Get() != target) {
        unregister();
        _registeredCover = target;
    }
    if (!target || !actor) return;
    // Repeated even when the cover is unchanged, so the entry switches from the target position to
    // the character's own once it is in the cover, and follows it there.
    target->RegisterUser(actor, actor->Cover() == target ? GetNode()->Position() : _targetPosition);
}

// The target fields are set before updateRegistration, which reads them. Clearing both flags lets
// the arrival at this new target be reported and the movement stopped again.
void CloseToCover::takeCover(Cover* cover, glm::vec3 position, int direction) {
    _targetCover = cover;
    _targetPosition = position;
    _targetDirection = direction;
    _askedToStopMoving = false;
    _hasTakenRightCover = false;
    updateRegistration();
    Message(_isRunning ? "ToRunTo" : "ToWalkTo", position);
}

// --- frame -------------------------------------------------------------------------------------------

void CloseToCover::Update() {
    Actor* actor = _actor.Get();
    CharacterMotor* motor = _motor.Get();
    if (!actor || !motor) return;
    if (!actor->IsAlive()) {
        // The dead keep no place behind a cover.
        unregister();
        return;
    }
    const glm::vec3 own = GetNode()->Position();

    // 1. The target cover lists the character where it stands or will stand.
    updateRegistration();

    // 2. A search ordered two frames ago.
    if (_wait > 0)
        --_wait;
    else if (_mode != TakeMode::none)
        runSearch();

    // 3. Without a target: hold any cover at hand, or none.
    Cover* target = _targetCover.Get();
    // Read once: the later steps compare against this cover even after inputs have been sent to
    // the motor.
    Cover* inCover = motor->Cover();
    if (!target) {
        if (_isTakingAnyCover) {
            if (Cover* potential = motor->PotentialCover()) {
                // The character's own position becomes the target position, so the arrival
                // distance is 0 and it settles as soon as the motor is in the cover. The cover
                // lists it from the next update.
                _targetCover = potential;
                _targetPosition = own;
                target = potential;
                motor->InputTakeCover();
            }
        } else if (inCover) {
            motor->InputLeaveCover();
        }
    } else if (target != inCover) {
        // 4. On the way: take the target (or its neighbour) when at hand, leave a cover that leads
        // elsewhere, look for the target's cover once there.
        Cover* potential = motor->PotentialCover();
        // The order matters: a usable cover at hand is taken before leaving is considered, and a
        // current cover adjacent to the target is not left.
        if (potential && (potential == target || target->isAdjacent(potential)))
            motor->InputTakeCover();
        else if (inCover && !inCover->isAdjacent(target))
            motor->InputLeaveCover();
        else if (glm::distance(own, _targetPosition) <= kArrived)
            motor->InputImmediateCoverSearch();
    }

    // 5. A target that no longer serves.
    if (target) {
        // Dropping the target here also skips the corner and settling steps below, and the next
        // update releases the registration.
        if (motor->EquippedWeapon().PreventCovers) {
            dropTarget();
            target = nullptr;
            Message("OnInvalidCover");
        } else if (_hasPivot && !IsValid(target, _targetPosition, false, false)) {
            // The target is kept, so the report repeats on each update while the test fails; a new
            // order is what replaces the target. The path is not checked again here.
            Message("OnInvalidCover");
        }
    }

    // 6. A tall cover is held at the corner the candidate named.
    if (target && target == inCover && target->IsTall()) {
        // A direction of 0 or less means the left corner, 1 or more the right. The stand input is
        // repeated every update, the walk only until the corner is near.
        if (_targetDirection < 1) {
            motor->InputStandLeft();
            if (!motor->IsNearLeftCorner())
                motor->InputMovement(CharacterMovement(target->Left(), kCornerWalk));
        } else {
            motor->InputStandRight();
            if (!motor->IsNearRightCorner())
                motor->InputMovement(CharacterMovement(target->Right(), kCornerWalk));
        }
    }

    // 7. Settled in the target or a neighbour of it: report once, stop the movement once.
    const bool settled = target && motor->IsInCover() && inCover &&
                         glm::distance(own, _targetPosition) <= kArrived &&
                         (inCover == target || target->isAdjacent(inCover));
    if (settled) {
        if (!_hasTakenRightCover) {
            _hasTakenRightCover = true;
            Message("OnFinishTakeCover");
        }
        if (!_askedToStopMoving) {
            _askedToStopMoving = true;
            // The flag shields only handlers that run inside the Message call; if the message were
            // queued, our own handler could drop a target that is held from a neighbouring cover.
            _sendingStop = true;
            Message("ToStopMoving");
            _sendingStop = false;
        }
    } else {
        // Leaving the spot re-arms only the stop, so drifting off and back stops the movement
        // again without a second "OnFinishTakeCover" for the same target.
        _askedToStopMoving = false;
    }

    // 8. The enemies met this frame are forgotten.
    _enemiesValid = false;
}

void CloseToCover::runSearch() {
    const TakeMode mode = _mode;
    // Cleared before anything is reported, so an order given in answer to the result keeps the
    // mode it sets.
    _mode = TakeMode::none;
    // A hold order during the wait may have adopted a cover; the report at the end tests the
    // target, which must come from this search alone.
    dropTarget();
    const CharacterMotor* motor = _motor.Get();
    if (motor && !motor->EquippedWeapon().PreventCovers) {
        const glm::vec3 own = GetNode()->Position();
        const float ownToPivot = glm::distance(own, _pivot);
        // A character already nearer than AvoidDistance could never pass the path test, since the
        // path starts at its feet: at 4 from the pivot with a limit of 6 every candidate would
        // fail. Avoidance is then waived.
        const bool avoid = ownToPivot >= AvoidDistance;
        for (const CoverItem& item : _cache.Items) {
            Cover* cover = item.Cover.Get();
            // The list is some updates old, so its covers are looked up again through their
            // handles.
            if (!cover) continue;
            bool valid = false;
            switch (mode) {
                case TakeMode::takeCover:
                    valid = IsValid(cover, item.Position, false, false);
                    break;
                case TakeMode::takeDefense:
                    // The path must be complete but may pass close to the pivot, which here is the
                    // point to defend.
                    valid = IsValid(cover, item.Position, true, false);
                    break;
                case TakeMode::takeCoverAgainst:
                    valid = IsValid(cover, item.Position, true, avoid);
                    break;
                case TakeMode::switchCover:
                    // With the character 20 from the pivot and a switch distance of 6, a candidate
                    // 7 away from it and 15 from the pivot passes on; one 5 away, or one 21 from
                    // the pivot, fails. These cheap distances spare the costlier IsValid.
                    valid = glm::distance(item.Position, own) >= MinSwitchDistance &&
                            glm::distance(item.Position, _pivot) < ownToPivot &&
                            IsValid(cover, item.Position, true, avoid);
                    break;
                case TakeMode::takeCloseTo:
                    valid = glm::distance(item.Position, _closeToPosition) <= _closeToRadius &&
                            IsValid(cover, item.Position, true, false);
                    break;
                case TakeMode::none:
                    break;
            }
            if (valid) {
                takeCover(cover, item.Position, item.Direction);
                break;
            }
        }
    }
    // Also reached when the weapon prevents covers, which reports "OnNoCover", so whoever ordered
    // the search still gets an answer.
    Message(_targetCover ? "OnFoundCover" : "OnNoCover");
}

// --- validity ----------------------------------------------------------------------------------------

void CloseToCover::gatherEnemies(glm::vec3 position) {
    _enemiesValid = true;
    _enemyCount = 0;
    const Actor* actor = _actor.Get();
    if (!actor) return;
    // The results lie in the shared AIUtil::Actors, so those of another side are copied into the
    // own array for later candidates. Beyond EnemyCapacity the rest are left out.
    const int found = AIUtil::FindActors(position, MinDefenselessDistance, GetNode());
    for (int i = 0; i < found && _enemyCount < EnemyCapacity; ++i) {
        Actor* other = AIUtil::Actors[i];
        if (!other || other == actor || other->Side == actor->Side) continue;
        // An actor with several colliders is met once per collider; keep it once.
        bool known = false;
        for (int k = 0; k < _enemyCount && !known; ++k) known = _enemies[k] == other;
        if (!known) _enemies[_enemyCount++] = other;
    }
}

bool CloseToCover::isPathValid(glm::vec3 position, bool avoidPivot) {
    const glm::vec3 own = GetNode()->Position();
    // The mask admits the walkable area alone, and a path that only gets near the position counts
    // as a failure.
    if (!engine::NavMesh::CalculatePath(own, position, 1 << engine::NavMesh::WalkableArea, _path) ||
        _path.Status() != engine::NavMeshPathStatus::PathComplete)
        return false;
    if (!avoidPivot) return true;
    const int count = _path.GetCornersNonAlloc(_corners.data(), CornerCapacity);
    glm::vec3 previous = own;
    for (int i = 0; i < count; ++i) {
        // Whole legs are tested, not just corners. A leg from (-10, 0, 0) to (10, 0, 0) passes a
        // pivot at (0, 0, 3) at distance 3 and is refused under a limit of 6, although both ends
        // are more than 10 away.
        const glm::vec3 closest = Util::FindClosestToPath(previous, _corners[i], _pivot);
        if (glm::distance(closest, _pivot) < AvoidDistance) return false;
        previous = _corners[i];
    }
    return true;
}

// Runs for search candidates and, with a pivot, for the current target on every update. Handle and
// distance tests come first, and the path query last.
bool CloseToCover::IsValid(Cover* cover, glm::vec3 position, bool checkPath, bool avoidPivot) {
    const Actor* actor = _actor.Get();
    if (!cover || !actor) return false;
    if (cover == _unreachableCover.Get()) return false;
    if (_hasKeepCloseTo && glm::distance(position, _keepCloseTo.Position) > _keepCloseTo.Distance)
        return false;
    if (!_hasPivot) return AIUtil::IsCoverPositionFree(cover, position, kUserThreshold, actor);

    if (!_enemiesValid) gatherEnemies(position);
    const bool tall = cover->IsTall();
    for (int i = 0; i < _enemyCount; ++i) {
        const glm::vec3 enemy = _enemies[i]->GetNode()->Position();
        // Applies to every gathered enemy, not only the pivot: one at 5 from the position rules it
        // out under a limit of 6, whatever the angle.
        if (glm::distance(enemy, position) < AvoidDistance) return false;
        if (!AIUtil::IsGoodAngle(MaxTallCoverThreatAngle, MaxLowCoverThreatAngle, cover, position, enemy,
                                 tall))
            return false;
    }

    if (_hasMaxPivotDistance && glm::distance(position, _pivot) > _maxPivotDistance) return false;
    // A threat has to be visible from the cover, while a defended point is judged by angle. That
    // call passes the pivot before the position, the reverse of the enemy test, and uses one limit
    // for tall and low covers.
    if (_isPivotThreat) {
        // Moves the character's present standing height to the candidate: feet at (2, 0, 2) and
        // top at (2, 1.8, 2) give a head at (10, 2.8, 5) for a candidate at (10, 1, 5).
        const glm::vec3 head = position + (actor->StandingTopPosition() - GetNode()->Position());
        if (AIUtil::IsObstructed(head, _pivot + glm::vec3(0.0f, kThreatHeight, 0.0f))) return false;
    } else if (!AIUtil::IsGoodAngle(MaxDefenseAngle, MaxDefenseAngle, cover, _pivot, position, tall)) {
        return false;
    }

    if (!AIUtil::IsCoverPositionFree(cover, position, kUserThreshold, actor)) return false;
    // avoidPivot counts only together with checkPath; without it the path is not calculated at
    // all.
    return !checkPath || isPathValid(position, avoidPivot);
}

}  // namespace game
