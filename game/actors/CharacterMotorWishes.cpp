// The one-frame wishes of the drivers. Each sets a flag the late update reads; most are cleared at its
// end (clearWishes), the movement command is held for its minimum duration, the targets stay.
#include <algorithm>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/scene/Time.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/GameHelper.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

// Turns requests from the code that drives a character into state stored on the motor; nearly
// everything here is a plain member write, and the effect comes when other code reads it. Movement
// has the most logic: the four directional helpers build a CharacterMovement and pass it to
// InputMovement, which filters it, caps it and weighs it against the move being held. Aim, jump,
// cover and process requests write their own fields, and several are refused for bad numbers or a
// conflicting state. SetBodyTarget and InputLeaveCover go further and act at once, through
// updateAngles and clearCover.
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

}  // namespace

bool CharacterMovement::IsMoving() const {
    const glm::vec3 v = Direction * Magnitude;
    return glm::dot(v, v) > 0.1f;
}

void CharacterMotor::InputMovement(CharacterMovement movement) {
    // One NaN or infinity rejects the whole command, leaving the previous movement and its hold
    // untouched.
    if (!engine::IsFinite(movement.Direction) || !engine::IsFinite(movement.Magnitude) ||
        !engine::IsFinite(movement.MinDuration))
        return;
    // The caps run before the moving and sprinting tests, so both judge the limited magnitude. The
    // tightest cap wins: a request of 2 drops to 1 without CanSprint and to 0.5 without CanRun,
    // which still counts as moving for a unit direction.
    if (_weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.IsHeavy)
        movement.Magnitude = std::min(movement.Magnitude, 0.5f);
    if (!CanSprint) movement.Magnitude = std::clamp(movement.Magnitude, 0.0f, 1.0f);
    if (!CanRun) movement.Magnitude = std::clamp(movement.Magnitude, 0.0f, 0.5f);

    const bool moving = movement.IsMoving();
    // Must be evaluated before _inputMovement is overwritten, since it asks about the previous
    // command.
    const bool holding = _inputMovement.IsMoving() && _movementHoldTime < _movementHoldDuration;
    // A stop that arrives while an earlier move is held is ignored: the held move keeps playing.
    if (moving || !holding) _inputMovement = movement;
    if (moving) {
        // The hold can only grow here: with 0.5 already set, a new move asking for 0.2 keeps 0.5.
        _movementHoldDuration = std::max(_movementHoldDuration, movement.MinDuration);
        if (movement.IsSprinting()) {
            _wantsToSprint = true;
            _useSprintingAnimation = true;
            // Rewritten by every sprinting command, so the delay starts from its full value again
            // while sprint input continues.
            _sprintAnimationOffDelay = 0.2f;
        }
    } else {
        // Runs for any stop, even one that was ignored because a move is held.
        _isMovingAwayFromCover = false;
    }
}

void CharacterMotor::InputMoveForward(float strength) {
    InputMovement(CharacterMovement(GetNode()->Forward(), strength));
}

void CharacterMotor::InputMoveBack(float strength) {
    InputMovement(CharacterMovement(-GetNode()->Forward(), strength));
}

void CharacterMotor::InputMoveLeft(float strength) {
    InputMovement(CharacterMovement(-GetNode()->Right(), strength));
}

void CharacterMotor::InputMoveRight(float strength) {
    InputMovement(CharacterMovement(GetNode()->Right(), strength));
}

void CharacterMotor::InputCrouch() {
    _wantsToCrouch = true;
}

void CharacterMotor::InputAim() {
    _wantsToAim = true;
}

void CharacterMotor::InputAimWhenLeavingCover() {
    _wantsToAimWhenLeavingCover = true;
}

void CharacterMotor::InputZoom() {
    _wantsToAim = true;
    _wantsToZoom = true;
}

// Scope implies zoom and zoom implies aim, so callers need only the strongest request.
void CharacterMotor::InputScope() {
    _wantsToAim = true;
    _wantsToZoom = true;
    _wantsToScope = true;
}

void CharacterMotor::InputImmediateAim() {
    _wantsToAim = true;
    _wantsToImmediatelyAim = true;
}

// Stores the argument instead of just raising a flag, so passing false withdraws an earlier
// request.
void CharacterMotor::InputPossibleImmediateTurn(bool value) {
    _wouldTurnImmediately = value;
}

void CharacterMotor::InputSmoothRotation() {
    _wantsToRotateSmoothly = true;
}

void CharacterMotor::InputCrouchNearCover() {
    _wantsToCrouchNearCovers = true;
}

void CharacterMotor::InputMirror() {
    _wantsToMirror = true;
}

void CharacterMotor::InputPreciseHands() {
    _wantsPreciseHands = true;
}

void CharacterMotor::InputBlock() {
    _wantsToBlock = true;
}

void CharacterMotor::InputLayer(int layerMask) {
    _targetLayer = layerMask;
}

void CharacterMotor::InputMeleeComboCheck() {
    _wantsMeleeComboCheck = true;
}

void CharacterMotor::AskForTarget() {
    _needsTarget = true;
}

void CharacterMotor::StopAimingWhenEnteringCover() {
    _wantsToStopAimingWhenEnteringCover = true;
}

// The first accepted request wins: while it is pending, later calls cannot change its angle or
// multiplier. Validation comes before any write, so the flag is never set with non-finite values.
void CharacterMotor::InputJump(float angle, float forwardMultiplier) {
    if (_wantsToJump || IsRolling()) return;
    if (_weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.IsHeavy) return;
    if (!engine::IsFinite(angle) || !engine::IsFinite(forwardMultiplier)) return;
    _wantsToJump = true;
    _jumpAngle = angle;
    _jumpForwardMultiplier = forwardMultiplier;
}

// The pointer is stored as given, so a null replaces an earlier request.
void CharacterMotor::InputClimbOrVault(game::Cover* cover) {
    if (_equippedWeapon.PreventClimbing) return;
    _wantsToClimbCover = cover;
}

// Ends rolls as well as jumps, leaving the same state as InputEndRoll.
void CharacterMotor::InputEndJump() {
    _isJumping = false;
    _isIntendingToJump = false;
    _isRolling = false;
    _isIntendingToRoll = false;
}

void CharacterMotor::InputEndRoll() {
    _isJumping = false;
    _isIntendingToJump = false;
    _isRolling = false;
    _isIntendingToRoll = false;
}

void CharacterMotor::InputProcess(const CharacterProcess& process) {
    _isInProcess = true;
    _process = process;
    // An empty trigger name means the process runs without starting an animation.
    if (!process.AnimationTrigger.empty() && animator_) animator_->SetTrigger(process.AnimationTrigger);
}

void CharacterMotor::InputProcessEnd() {
    // _process keeps its last contents, so _isInProcess is what tells whether they apply.
    _isInProcess = false;
}

void CharacterMotor::SetBodyTarget(glm::vec3 target, float speed) {
    if (IsIgnoreBodyRotation) return;
    if (!engine::IsFinite(target) || !engine::IsFinite(speed)) return;
    _bodyTarget = target;
    _bodyTurnSpeed = speed;
    // The first body target also seeds the aim so that there is something to aim at; once an aim
    // target exists, turning the body leaves it alone.
    if (!_hasAimTarget) {
        _aimTarget = target;
        _hasAimTarget = true;
    }
    _lastBodyTargetTime = GameHelper::GameTime();
    // Comes last because the new targets must be in place before the angles are refreshed.
    updateAngles();
}

void CharacterMotor::SetAimTarget(glm::vec3 target) {
    if (!engine::IsFinite(target)) return;
    _aimTarget = target;
    _hasAimTarget = true;
}

void CharacterMotor::InputTakeCover() {
    _wantsToTakeCover = true;
    LastCover = nullptr;
}

void CharacterMotor::InputImmediateCoverSearch() {
    _wantsToImmediatelyUpdatePotentialCover = true;
}

void CharacterMotor::InputLeaveCover() {
    // Withdraws the wish even outside cover, so a pending request to take cover is cancelled too.
    _wantsToTakeCover = false;
    if (IsInCover()) clearCover();
}

void CharacterMotor::InputReadyEnterCover() {
    _isMovingAwayFromCover = false;
}

void CharacterMotor::InputStandLeft() {
    _wantsToFaceInADirection = true;
    // Left is -1 and right is 1; if both are requested, the later call decides.
    _cover.Direction = -1;
}

void CharacterMotor::InputStandRight() {
    _wantsToFaceInADirection = true;
    _cover.Direction = 1;
}

void CharacterMotor::InputEndTeleport() {
    IsTeleportPoint = false;
}

}  // namespace game
