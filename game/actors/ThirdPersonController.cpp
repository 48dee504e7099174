/*
 * Turns player inputs and one-shot wishes into calls on the CharacterMotor, once per frame.
 * ManualUpdate runs the step of the current mode again and again until a pass keeps its mode or
 * the bound is hit, then drops the wishes. Each mode step first tests whether another mode should
 * take over, and after that serves its own list of checks. UpdateScoping works on the mode the
 * step left behind and may itself write FireInput and ScopeInput, which the following step reads.
 * The timers, the grenade path and the melee target carry over between passes and frames.
 */
#include "game/actors/ThirdPersonController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Object.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "engine/ui/Image.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIUtil.h"
#include "game/combat/BaseGun.h"
#include "game/combat/Grenade.h"
#include "game/combat/GrenadePath.h"
#include "game/core/GameHelper.h"
#include "game/data/ScopeInfo.h"
#include "game/data/profile/UserData.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

using engine::Mathf;

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kTurnSpeed = 8.0f;
// Passed to the motor whenever acting suppresses the hurt reaction. Equipping a weapon uses it
// whatever CancelHurt says.
constexpr float kHurtPrevention = 0.3f;
constexpr const char* kAlpha = "_Alpha";

const char* ModeName(ThirdPersonController::Mode mode) {
    switch (mode) {
        case ThirdPersonController::Mode::Default:
            return "Default";
        case ThirdPersonController::Mode::Cover:
            return "Cover";
        case ThirdPersonController::Mode::Sprint:
            return "Sprint";
        case ThirdPersonController::Mode::Aim:
            return "Aim";
        case ThirdPersonController::Mode::Grenade:
            return "Grenade";
        case ThirdPersonController::Mode::Melee:
            return "Melee";
        case ThirdPersonController::Mode::Pump:
            return "Pump";
    }
    return "?";
}

// Without a GameWorld instance this is false, so the controller still runs.
bool WorldSuspended() {
    return GameWorld::Instance && GameWorld::Instance->IsSuspended;
}

// Unit vector on the ground plane: 0 degrees gives +Z and 90 degrees gives +X, the same convention
// planGrenade uses for its yaw.
glm::vec3 YawDirection(float degrees) {
    const float radians = degrees * Mathf::Deg2Rad;
    return glm::vec3(std::sin(radians), 0.0f, std::cos(radians));
}

}  // namespace

void ThirdPersonController::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "AutoTakeCover", AutoTakeCover);
    FieldReader::Read(fields, "CoverEnterDelay", CoverEnterDelay);
    FieldReader::Read(fields, "AlwaysAim", AlwaysAim);
    FieldReader::Read(fields, "AimWhenWalking", AimWhenWalking);
    FieldReader::Read(fields, "CrouchNearCovers", CrouchNearCovers);
    FieldReader::Read(fields, "ImmediateTurns", ImmediateTurns);
    FieldReader::Read(fields, "MeleeRadius", MeleeRadius);
    FieldReader::Read(fields, "MinMeleeDistance", MinMeleeDistance);
    FieldReader::Read(fields, "AimSustain", AimSustain);
    FieldReader::Read(fields, "NoAimSustain", NoAimSustain);
    FieldReader::Read(fields, "PumpSustain", PumpSustain);
    FieldReader::Read(fields, "CancelHurt", CancelHurt);
    FieldReader::Read(fields, "ThrowAngleOffset", ThrowAngleOffset);
    FieldReader::Read(fields, "MaxThrowAngle", MaxThrowAngle);
    FieldReader::Read(fields, "PostLandAimDelay", PostLandAimDelay);
    FieldReader::Read(fields, "ArmLiftDelay", ArmLiftDelay);
    FieldReader::Read(fields, "ExplosionPreview", ExplosionPreview);
    FieldReader::Read(fields, "PathPreview", PathPreview);
}

void ThirdPersonController::Awake() {
    engine::Node* node = GetNode();
    _actor = node->GetComponent<Actor>();
    // Both handles are looked up once here. The mode steps use the motor untested, relying on
    // ManualUpdate having checked it first.
    _motor = node->GetComponent<CharacterMotor>();
    if (GameMenu* menu = GameMenu::Instance)
        if (BattleHUDPanel* hud = menu->BattleHUDPanel.Get()) Scope = hud->ImgScope;
}

void ThirdPersonController::OnEnable() {
    CharacterMotor* motor = _motor.Get();
    // Raises the weapon at once. The mode is not touched, so it is still the step that moves the
    // controller into Aim.
    if (AlwaysAim && motor && !motor->EquippedWeapon().IsNull()) motor->InputImmediateAim();
}

void ThirdPersonController::LateUpdate() {
    // Stepping here as well as from the player input would run every timer twice a frame.
    if (!WaitForUpdateCall && !WorldSuspended()) ManualUpdate();
}

void ThirdPersonController::OnDestroy() {
    // The previews are instantiated with a null argument instead of this node, so they are removed
    // explicitly here.
    destroyPreviews();
}

// --- queries ------------------------------------------------------------------------------------------

BaseGun* ThirdPersonController::activeGun() const {
    // Null without a motor or when the weapon in hand has no gun; callers use it as the test for a
    // gun in hand.
    const CharacterMotor* motor = _motor.Get();
    return motor ? motor->EquippedWeapon().Gun() : nullptr;
}

bool ThirdPersonController::FireOnKeyUp() const {
    const BaseGun* gun = activeGun();
    return gun && gun->FireOnKeyUp;
}

CharacterMotor* ThirdPersonController::CurrentAimMotor() const {
    const Actor* actor = _actor.Get();
    const Actor* aimed = actor ? actor->CurrentAimActor.Get() : nullptr;
    return aimed ? aimed->Motor() : nullptr;
}

void ThirdPersonController::SetCurrentAimMotor(CharacterMotor* motor) {
    // A null motor clears the aimed actor; without an actor of its own the call does nothing.
    if (Actor* actor = _actor.Get()) actor->CurrentAimActor = motor ? motor->Actor() : nullptr;
}

bool ThirdPersonController::CouldScope() const {
    const BaseGun* gun = activeGun();
    if (!gun || !gun->ScopeInfo || !UserData::IsAutoScope) return false;
    return gun->ScopeInfo->Mode == ScopeMode::Scope || gun->AutoScope();
}

bool ThirdPersonController::IsScoping() const {
    const BaseGun* gun = activeGun();
    const CharacterMotor* motor = _motor.Get();
    if (!gun || !motor) return false;
    // The ScopeInput branch needs IsZooming, which accepts only Aim and Pump. Scoping in Cover is
    // therefore left to guns that scope by themselves.
    if (!(gun->AutoScope() || (ScopeInput && IsZooming()))) return false;
    if (!CouldScope() || !motor->IsWeaponScopeReady()) return false;
    return _mode == Mode::Aim || _mode == Mode::Cover || _mode == Mode::Pump;
}

bool ThirdPersonController::isCameraAimable() const {
    // The motor must exist: IsZooming, the caller, has tested it before.
    const CharacterMotor* motor = _motor.Get();
    if (!motor->IsInCover()) return true;
    // In cover the camera aims unless a reload runs without aiming, or the weapon keeps out of covers.
    if (motor->IsReloading() && !motor->IsAiming()) return false;
    return !motor->EquippedWeapon().PreventCovers;
}

bool ThirdPersonController::IsZooming() const {
    const CharacterMotor* motor = _motor.Get();
    // _isZooming is what the zoom checks last told the motor, so a ZoomInput changed after the
    // step counts only from the next one.
    if (!_isZooming || !motor || !motor->IsAlive) return false;
    if (_mode != Mode::Aim && _mode != Mode::Pump) return false;
    return isCameraAimable();
}

// --- wish setters -------------------------------------------------------------------------------------

void ThirdPersonController::InputCancelFire() {
    if (CharacterMotor* motor = _motor.Get()) {
        motor->InputCanceFire();
        // Cleared at once, but ManualUpdate copies FireInput back into it at the end of a step, so
        // a fire input that is still held sets it again.
        motor->IsHoldFire = false;
    }
}

void ThirdPersonController::InputCancelScope() {
    FireUpInput = false;
    closeScope();
}

void ThirdPersonController::InputReload() {
    _wantsToReload = true;
    isScopeClose = true;
}

void ThirdPersonController::InputJump(float angle) {
    _wantsToJump = true;
    // Tells this call from InputJump without an angle, which jumps along the motor's own
    // horizontal angle. If both come before one step, the given angle is kept.
    _hasJumpAngle = true;
    _jumpAngle = angle;
}

void ThirdPersonController::InputEquip(const WeaponDescription& weapon) {
    _hasEquipWish = true;
    _wantsToEquip = weapon;
}

void ThirdPersonController::InputRoll(float angle) {
    _wantsToRoll = true;
    _rollAngle = angle;
}

void ThirdPersonController::InputClimbOrVault(Cover* cover) {
    // Held as a raw pointer until clearWishes, so the cover has to live until the next step has
    // run.
    _wantsToClimbOrVault = cover;
}

// --- the frame step -----------------------------------------------------------------------------------

bool ThirdPersonController::ManualUpdate() {
    // Returning here skips clearWishes: wishes given while the world is suspended stay and are
    // served by the first step afterwards.
    if (WorldSuspended()) return true;
    CharacterMotor* motor = _motor.Get();
    if (!motor) return true;
    const float dt = GameHelper::deltaTime();
    int changes = 0;
    // Slot 0 holds the mode the frame began with and each change adds one, which is why the array
    // has MaxModeChangesPerStep + 1 slots.
    _stepModes[0] = _mode;
    bool completed = true;
    while (true) {
        // Checked on every pass, so the marker and the path line go in the same frame in which
        // Grenade mode ends.
        if (_mode != Mode::Grenade) destroyPreviews();
        // The delay is held at its full value in the air and runs down on the ground;
        // updateIsAiming refuses while it is above 0. With a delay of 0.2 and a dt of 0.125, the
        // first grounded pass leaves 0.075 and still blocks aiming, the second leaves -0.05 and
        // allows it.
        if (!motor->IsGrounded())
            _postLandWait = PostLandAimDelay;
        else if (_postLandWait >= 0.0f)
            _postLandWait -= dt;
        // True means the mode kept itself and the frame is done; false means transition was called
        // and the new mode gets its pass now.
        if (step(dt)) break;
        _stepModes[++changes] = _mode;
        // The mode reached so far stands and is where the next frame starts.
        if (changes >= MaxModeChangesPerStep) {
            completed = false;
            if (!_warnedModeLoop) {
                _warnedModeLoop = true;
                std::string modes;
                for (int i = 0; i <= changes; ++i) {
                    if (i) modes += " -> ";
                    modes += ModeName(_stepModes[i]);
                }
                engine::Log::Warning(
                    "ThirdPersonController on '{}': {} mode changes in one frame ({}); the step ends there "
                    "(PumpSustain {} keeps the pump mode from lasting)",
                    GetNode()->Name(), changes, modes, PumpSustain);
            }
            break;
        }
    }
    if (completed) _warnedModeLoop = false;
    // Done even when the bound stopped the loop, so a wish lasts for one step whether or not a
    // mode served it.
    clearWishes();
    // Comes after the loop, so a FireInput that UpdateScoping sets later reaches the motor only
    // with the next step.
    motor->IsHoldFire = FireInput;
    return completed;
}

// Returns false in every case, so that a mode step can write "return transition(...)" to report
// the change. Only Aim uses up a release of the fire area; dropping it for the other modes keeps
// an old release from firing when aiming starts again.
bool ThirdPersonController::transition(Mode mode) {
    _mode = mode;
    if (mode != Mode::Aim) FireUpInput = false;
    return false;
}

bool ThirdPersonController::step(float dt) {
    switch (_mode) {
        case Mode::Default:
            return stepDefault(dt);
        case Mode::Cover:
            return stepCover(dt);
        case Mode::Sprint:
            return stepSprint(dt);
        case Mode::Aim:
            return stepAim(dt);
        case Mode::Grenade:
            return stepGrenade(dt);
        case Mode::Melee:
            return stepMelee(dt);
        case Mode::Pump:
            return stepPump(dt);
    }
    // Reached only for a value outside the enum; true ends the loop.
    return true;
}

bool ThirdPersonController::stepDefault(float dt) {
    CharacterMotor* motor = _motor.Get();
    // The tests stand in order of priority and the first that holds wins. The checks below run
    // only if none does, leaving the wishes to the mode that takes over.
    if (motor->HasGrenadeInHand()) return transition(Mode::Grenade);
    if (updateIsAiming(dt)) return transition(Mode::Aim);
    if (isSprinting()) return transition(Mode::Sprint);
    if (updateIsMelee()) return transition(Mode::Melee);
    if (motor->IsInCover()) return transition(Mode::Cover);
    // Checks run in the order listed. Unzoom is here because Default is where Aim and Pump end, so
    // zoom and scope are taken back in the same frame.
    checks({Check::Reload, Check::Unzoom, Check::Equipment, Check::Jump, Check::Roll, Check::ClimbOrVault,
            Check::Cover, Check::Grenade, Check::Crouch, Check::Melee},
           dt);
    return true;
}

bool ThirdPersonController::stepCover(float dt) {
    CharacterMotor* motor = _motor.Get();
    if (motor->HasGrenadeInHand()) return transition(Mode::Grenade);
    if (updateIsAiming(dt)) return transition(Mode::Aim);
    if (isSprinting()) return transition(Mode::Sprint);
    if (updateIsMelee()) return transition(Mode::Melee);
    if (!motor->IsInCover()) return transition(Mode::Default);
    // The cover check is left out while in cover, so no new cover is searched for or taken and
    // _coverDelayWait stands still.
    checks({Check::Melee, Check::Reload, Check::Unzoom, Check::Equipment, Check::Jump, Check::Roll,
            Check::ClimbOrVault, Check::Grenade, Check::Crouch},
           dt);
    return true;
}

bool ThirdPersonController::stepSprint(float dt) {
    CharacterMotor* motor = _motor.Get();
    if (motor->HasGrenadeInHand()) return transition(Mode::Grenade);
    if (updateIsAiming(dt)) return transition(Mode::Aim);
    // Falls back to Default, whose pass in the same frame then picks melee or cover if either
    // applies.
    if (!isSprinting()) return transition(Mode::Default);
    checks({Check::Reload, Check::Unzoom, Check::Equipment, Check::Jump, Check::Roll, Check::ClimbOrVault,
            Check::Cover, Check::Grenade, Check::Crouch},
           dt);
    return true;
}

bool ThirdPersonController::stepAim(float dt) {
    CharacterMotor* motor = _motor.Get();
    // There is no grenade test of its own: updateIsAiming refuses with a grenade in hand, and
    // Default then hands over to Grenade.
    if (!updateIsAiming(dt)) return transition(Mode::Default);
    _noAimSustain = 0.0f;
    // Time that aiming outlasts its inputs when out of cover. With a sustain of 1 and a dt of
    // 0.25, four more passes after a shot stay in Aim; the fifth finds 0 and leaves. Walking with
    // AimWhenWalking keeps it full.
    if (AimWhenWalking && MovementInput.IsMoving())
        _aimSustain = AimSustain;
    else
        _aimSustain -= dt;
    // Zoom comes first and brings _isScoping up to date, which the zoom block at the end of this
    // step reads.
    checks({Check::Zoom, Check::Equipment, Check::Jump, Check::Roll, Check::ClimbOrVault, Check::Cover,
            Check::Grenade, Check::Crouch, Check::Reload, Check::Melee},
           dt);
    if (CancelHurt) cancelHurt();

    motor->SetBodyTarget(BodyTargetInput, kTurnSpeed);
    motor->SetAimTarget(AimTargetInput);
    if (ImmediateTurns) motor->InputPossibleImmediateTurn();
    if (motor->IsInCover()) motor->InputAimWhenLeavingCover();
    motor->InputAim();

    if (motor->IsWeaponReady()) {
        BaseGun* gun = activeGun();
        const bool onRelease = gun && gun->FireOnKeyUp;
        const bool hasTarget = CurrentAimMotor() != nullptr || CurrentAimedObject.Get() != nullptr;
        // Guns that fire on release need only the release, with or without a target. The others
        // need fire held and something aimed at, either an actor or a scene object.
        if ((hasTarget && FireInput && !onRelease) || (onRelease && FireUpInput)) {
            FireUpInput = false;
            _aimSustain = AimSustain;
            isScopeClose = true;
            // An empty gun turns the shot into a reload. The aim sustain has been refilled by
            // then, so aiming holds on.
            if (gun && gun->LoadedBulletsLeft() < 1) {
                motor->InputReload();
            } else {
                motor->InputFire(WeaponFireSlot::All);
                // Leaving here skips the zoom block below; the Pump pass follows in the same
                // frame.
                if (gun && gun->PumpAfterFire) {
                    _pumpSustain = PumpSustain;
                    return transition(Mode::Pump);
                }
            }
        } else {
            // With the weapon ready, a release that does not fire is dropped instead of being kept
            // for later. While the weapon is not ready it stays pending.
            FireUpInput = false;
        }
    }

    if (motor->IsWeaponScopeReady() && ZoomInput) {
        _aimSustain = AimSustain;
        motor->InputZoom();
        if (_isScoping) motor->InputScope();
    }
    return true;
}

bool ThirdPersonController::stepGrenade(float dt) {
    CharacterMotor* motor = _motor.Get();
    if (!motor->HasGrenadeInHand()) return transition(Mode::Default);
    // Plans before the throw is looked at, so the thrown grenade follows this frame's path. Once a
    // throw is under way planning clears _hasGrenadePath, and further throw wishes do nothing.
    planGrenade();
    if (_hasGrenadePath && _wantsToThrowGrenade) {
        if (ImmediateTurns) motor->InputPossibleImmediateTurn();
        motor->SetBodyTarget(BodyTargetInput, kTurnSpeed);
        motor->SetAimTarget(BodyTargetInput);
        const float stepTime = motor->Grenade.Step;
        const glm::vec3 origin = _grenadePath[0];
        // The launch velocity is read back from the first path segment, which needs at least two
        // points. With a step of 0.05 s and points 0.5 units apart it is 10 units per second.
        const glm::vec3 velocity = (_grenadePath[1] - origin) / stepTime;
        motor->InputThrowGrenade(origin, velocity, _grenadePath[_grenadePathLength - 1]);
    }
    if (_wantsToCancelGrenade) motor->InputCancelGrenade();
    // Reload, equip and melee are not in the list, so such wishes lapse while a grenade is in
    // hand.
    checks({Check::Zoom, Check::Jump, Check::Roll, Check::ClimbOrVault, Check::Cover, Check::Crouch}, dt);
    return true;
}

bool ThirdPersonController::stepMelee(float dt) {
    CharacterMotor* motor = _motor.Get();
    if (motor->HasGrenadeInHand()) return transition(Mode::Grenade);
    if (isSprinting()) return transition(Mode::Sprint);
    if (!updateIsMelee()) return transition(Mode::Default);
    checks({Check::Reload, Check::Unzoom, Check::Equipment, Check::Jump, Check::Roll, Check::ClimbOrVault,
            Check::Cover, Check::Grenade, Check::Crouch, Check::Melee},
           dt);
    // Relies on updateIsMelee having returned true in this pass, which it does only after setting
    // _meleeTarget.
    Actor* target = _meleeTarget.Get();
    const glm::vec3 targetPosition = target->FeetPosition();
    motor->SetBodyTarget(targetPosition, kTurnSpeed);
    motor->SetAimTarget(targetPosition + kUp * 1.5f);
    if (!motor->IsMoving()) {
        // Backs away when standing too close, on the ground plane only. With MinMeleeDistance 1.5
        // the character moves at magnitude 1 below 0.525 units, at 0.5 from there up to 1.5, and
        // not at all beyond. The lower limit avoids dividing by zero when both stand on the same
        // spot.
        glm::vec3 away = motor->GetNode()->Position() - targetPosition;
        away.y = 0.0f;
        const float distance = glm::length(away);
        if (distance > 1e-4f && distance < MinMeleeDistance) {
            const float magnitude = distance < 0.35f * MinMeleeDistance ? 1.0f : 0.5f;
            motor->InputMovement(CharacterMovement(away / distance, magnitude, 0.2f));
        }
    }
    return true;
}

bool ThirdPersonController::stepPump(float dt) {
    // The only way out of Pump; a grenade, a sprint or aiming is noticed by the Default pass that
    // follows. Testing before subtracting gives a positive sustain at least one pass: 0.6 with a
    // dt of 0.25 lasts three.
    if (_pumpSustain <= 0.0f) return transition(Mode::Default);
    _pumpSustain -= dt;
    checks({Check::Zoom, Check::Equipment, Check::Jump, Check::Roll, Check::ClimbOrVault, Check::Cover,
            Check::Grenade, Check::Crouch},
           dt);
    if (CancelHurt) cancelHurt();
    return true;
}

// The roll and jump angles keep their old values, since they are read only when their flags are
// set. Held inputs such as FireInput are not wishes and stay.
void ThirdPersonController::clearWishes() {
    _wantsToClimbOrVault = nullptr;
    _wantsToReload = false;
    _wantsToUnequip = false;
    _wantsToThrowGrenade = false;
    _wantsToAim = false;
    _wantsToHit = false;
    _wantsToRoll = false;
    _wantsToTakeGrenade = false;
    _wantsToCancelGrenade = false;
    _wantsToCrouch = false;
    _wantsToTakeCover = false;
    _wantsToJump = false;
    _hasJumpAngle = false;
    _hasEquipWish = false;
    _wantsToEquip = WeaponDescription::Default();
}

void ThirdPersonController::cancelHurt() {
    _motor->CancelAndPreventGetHit(kHurtPrevention, true);
}

// --- tests of the mode step ---------------------------------------------------------------------------

bool ThirdPersonController::updateIsAiming(float dt) {
    CharacterMotor* motor = _motor.Get();
    // These two bar aiming altogether, even against an explicit aim wish.
    if (motor->HasGrenadeInHand() || _postLandWait > 0.0f) return false;
    const bool ready = motor->IsWeaponReady();
    if (_wantsToAim && ready) return true;
    const bool inCover = motor->IsInCover();
    if (motor->IsGrounded() && activeGun()) {
        // Decides alone when out of cover. Fire or zoom with a ready weapon still brings up the
        // aim from a run, because isSprinting turns false for them.
        if (!inCover && AlwaysAim) return !isSprinting();
        // The counter only starts the aim. With NoAimSustain 0.3 and a dt of 0.125, three moving
        // passes bring it to 0.375 and the fourth aims. stepAim then zeroes it, and out of cover
        // the refilled _aimSustain keeps aiming on. Standing still starts the count over.
        if (AimWhenWalking && MovementInput.IsMoving()) {
            if (isSprinting()) return false;
            if (_noAimSustain >= NoAimSustain) return true;
            _noAimSustain += dt;
        } else if (!MovementInput.IsMoving()) {
            _noAimSustain = 0.0f;
        }
    }
    if ((FireInput && ready) || (ZoomInput && motor->IsWeaponScopeReady()) || (FireUpInput && ready))
        return true;
    // In cover the sustain does not count, so aiming ends as soon as the inputs above do.
    return !inCover && _aimSustain > 0.0f;
}

bool ThirdPersonController::isSprinting() const {
    const CharacterMotor* motor = _motor.Get();
    // Movement up to a magnitude of 1.1 counts as walking.
    if (!MovementInput.IsMoving() || MovementInput.Magnitude <= 1.1f) return false;
    if (motor->IsCrouching() || motor->IsClimbing() || motor->IsRolling() || !motor->IsGrounded() ||
        motor->IsInCover() || motor->HasGrenadeInHand())
        return false;
    const bool ready = motor->IsWeaponReady();
    // Firing or zooming breaks off a sprint only when the weapon can act on it.
    return !(FireInput && ready) && !(ZoomInput && motor->IsWeaponScopeReady());
}

bool ThirdPersonController::updateIsMelee() {
    CharacterMotor* motor = _motor.Get();
    const WeaponDescription weapon = motor->EquippedWeapon();
    // Emptied before the early return, so no target from an earlier scan survives a change to a
    // gun.
    _meleeTarget.Reset();
    if (!weapon.HasMelee() || weapon.Gun()) return false;
    const Actor* self = _actor.Get();
    const glm::vec3 position = motor->GetNode()->Position();
    // The search leaves its hits in AIUtil::Actors; only the first count entries belong to this
    // scan.
    const int count = AIUtil::FindActors(position, MeleeRadius, GetNode());
    float nearest = 0.0f;
    for (int i = 0; i < count; ++i) {
        Actor* other = AIUtil::Actors[i];
        // Skips the player and actors of the same side. Without an actor of its own there is no
        // side to compare, so every hit is a candidate.
        if (!other || other == self || (self && other->Side == self->Side)) continue;
        const float distance = glm::length(other->FeetPosition() - position);
        // The first candidate is taken whatever nearest holds; after that only a strictly smaller
        // distance replaces it, so a tie keeps the earlier one.
        if (!_meleeTarget || distance < nearest) {
            _meleeTarget = other;
            nearest = distance;
        }
    }
    return static_cast<bool>(_meleeTarget);
}

// --- checks -------------------------------------------------------------------------------------------

void ThirdPersonController::checks(std::initializer_list<Check> list, float dt) {
    for (Check which : list) check(which, dt);
}

void ThirdPersonController::check(Check which, float dt) {
    CharacterMotor* motor = _motor.Get();
    switch (which) {
        case Check::Reload:
            if (_wantsToReload && activeGun()) motor->InputReload();
            break;
        case Check::Unzoom:
            // ZoomInput and ScopeInput are left alone: if still held when Aim returns, the Zoom
            // check notifies the motor afresh.
            if (_isZooming) {
                motor->NotifyUnzoom();
                _isZooming = false;
            }
            if (_isScoping) {
                motor->NotifyUnscope();
                _isScoping = false;
            }
            break;
        case Check::Zoom:
            // The motor is told only about changes, not on every frame the input is held.
            if (ZoomInput != _isZooming) {
                if (ZoomInput)
                    motor->NotifyZoom();
                else
                    motor->NotifyUnzoom();
                _isZooming = ZoomInput;
            }
            if (ScopeInput != _isScoping) {
                if (ScopeInput)
                    motor->NotifyScope();
                else
                    motor->NotifyUnscope();
                _isScoping = ScopeInput;
            }
            break;
        case Check::Equipment:
            // An equip wish wins over an unequip wish given in the same step.
            if (_hasEquipWish) {
                motor->CancelAndPreventGetHit(kHurtPrevention, true);
                motor->SetEquipWeapon(_wantsToEquip);
            } else if (_wantsToUnequip) {
                // Nothing wanted in hand: the equip cycle puts the weapon away.
                motor->IsEquipped = false;
            }
            break;
        case Check::Jump:
            if (_wantsToJump) motor->InputJump(_hasJumpAngle ? _jumpAngle : motor->HorizontalAngle());
            break;
        case Check::Roll:
            if (_wantsToRoll) {
                // A point 100 units along the roll direction makes the body face that way: a roll
                // at 90 degrees from the origin targets (100, 0, 0).
                motor->SetBodyTarget(motor->GetNode()->Position() + YawDirection(_rollAngle) * 100.0f,
                                     kTurnSpeed);
                motor->InputRoll(_rollAngle);
            }
            break;
        case Check::ClimbOrVault:
            if (_wantsToClimbOrVault) motor->InputClimbOrVault(_wantsToClimbOrVault);
            break;
        case Check::Cover: {
            if (AutoTakeCover) motor->InputImmediateCoverSearch();
            // The cover a run to another cover point leaves is not taken again on the way out.
            const Cover* found = motor->PotentialCover();
            const bool potential = found != nullptr && found != motor->LastCover;
            // The wait is compared before this pass adds to it. With a delay of 0.1 and a dt of
            // 0.0625, the wait is 0, 0.0625 and 0.125 on successive passes, so the third takes the
            // cover. An explicit wish skips both the delay and the LastCover test.
            if (_wantsToTakeCover || (AutoTakeCover && potential && _coverDelayWait >= CoverEnterDelay))
                motor->InputTakeCover();
            if (AutoTakeCover && CrouchNearCovers) motor->InputCrouchNearCover();
            // Starts over once no potential cover is left; going straight from one potential cover
            // to another does not reset it.
            _coverDelayWait = potential ? _coverDelayWait + dt : 0.0f;
            break;
        }
        case Check::Grenade:
            if (_wantsToTakeGrenade) {
                if (CancelHurt) cancelHurt();
                // While climbing or moving the wish lapses; it is not kept until the character
                // stands still.
                if (!motor->IsClimbing() && !motor->IsMoving()) motor->InputTakeGrenade();
            }
            break;
        case Check::Crouch:
            if (_wantsToCrouch) motor->InputCrouch();
            break;
        case Check::Melee:
            if (_wantsToHit) {
                const Actor* target = _meleeTarget.Get();
                // Without a target the blow goes towards the camera's aim point.
                motor->SetAimTarget(target ? target->FeetPosition() + kUp * 1.5f : AimTargetInput);
                motor->InputMelee();
            }
            // Blocking follows the held input, not a one-step wish, and only without a gun.
            if (BlockInput && !activeGun()) motor->InputBlock();
            break;
    }
}

// --- grenade previews ---------------------------------------------------------------------------------

void ThirdPersonController::planGrenade() {
    CharacterMotor* motor = _motor.Get();
    const game::Grenade* grenade = motor->PotentialGrenade();
    // A path exists only between taking the grenade out and throwing it. Clearing the flag also
    // makes GrenadePathLength report 0.
    if (!motor->IsGrenadeTakenOut() || motor->IsThrowingGrenade() || !grenade) {
        _hasGrenadePath = false;
        destroyPreviews();
        return;
    }
    // With the defaults, an input of 20 gives 35 degrees, and 40 gives 55, capped to 45.
    const float angle = std::min(GrenadeVerticalAngleInput + ThrowAngleOffset, MaxThrowAngle);
    float speed = motor->Grenade.MaxVelocity;
    // Low throws are weaker: 0 degrees gives a third of the full speed, 15 gives two thirds, 30
    // and above all of it, and -15 or lower none.
    if (angle < 45.0f) speed *= Mathf::Clamp01((angle + 15.0f) / 45.0f);
    const float yaw = GrenadeHorizontalAngleInput * Mathf::Deg2Rad;
    const float pitch = angle * Mathf::Deg2Rad;
    const glm::vec3 direction(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                              std::cos(yaw) * std::cos(pitch));
    const glm::vec3 origin = GrenadePath::Origin(*motor, GrenadeHorizontalAngleInput);
    _grenadePathLength =
        GrenadePath::CalculateWithVelocity(origin, direction * speed, _grenadePath, motor->Grenade.Gravity,
                                           grenade->Timer, grenade->Bounciness, motor->Grenade.Step);
    // stepGrenade needs two points to work out the launch velocity.
    _hasGrenadePath = _grenadePathLength >= 2;
    if (!_hasGrenadePath) {
        destroyPreviews();
        return;
    }
    const glm::vec3 last = _grenadePath[_grenadePathLength - 1];
    // Made once and then only moved each frame, until destroyPreviews empties the handle.
    if (!_explosionPreview && ExplosionPreview) {
        if (engine::Node* marker = ExplosionPreview->Instantiate(nullptr)) {
            marker->SetActive(true);
            _explosionPreview = marker;
        }
    }
    if (engine::Node* marker = _explosionPreview.Get()) {
        // Twice the radius is the diameter, so the scale fits a marker one unit across.
        marker->SetLocalScale(glm::vec3(2.0f * grenade->ExplosionPreviewRadius));
        marker->SetPosition(last);
    }
    if (!_pathPreview && PathPreview) {
        if (engine::Node* line = PathPreview->Instantiate(nullptr)) {
            line->SetActive(true);
            _pathPreview = line;
        }
    }
    if (engine::Node* line = _pathPreview.Get()) {
        line->SetPosition(_grenadePath[0]);
        if (auto* renderer = line->GetComponent<engine::LineRenderer>()) {
            renderer->SetPositionCount(_grenadePathLength);
            for (int i = 0; i < _grenadePathLength; ++i) renderer->SetPosition(i, _grenadePath[i]);
        }
    }
}

// The handles are emptied straight away, so repeated calls, one on nearly every pass, find nothing
// more to destroy.
void ThirdPersonController::destroyPreviews() {
    if (engine::Node* marker = _explosionPreview.Get()) engine::Object::Destroy(marker);
    if (engine::Node* line = _pathPreview.Get()) engine::Object::Destroy(line);
    _explosionPreview = engine::Handle<engine::Node>();
    _pathPreview = engine::Handle<engine::Node>();
}

// --- the scope overlay --------------------------------------------------------------------------------

void ThirdPersonController::showScope(float alpha) {
    engine::Image* image = Scope.Get();
    if (!image) return;
    if (!image->GetNode()->ActiveSelf()) image->GetNode()->SetActive(true);
    image->MaterialInstance().SetFloat(kAlpha, alpha);
}

void ThirdPersonController::closeScope() {
    ScopeInput = false;
    // Fire is dropped together with the scope, so the shot that ended the scoping does not go on
    // as held fire.
    FireInput = false;
    CurrentScopeDuration = 0.0f;
    isAimScoping = false;
    isScopeClose = false;
    if (engine::Image* image = Scope.Get())
        if (image->GetNode()->ActiveSelf()) image->GetNode()->SetActive(false);
}

void ThirdPersonController::UpdateScoping(bool fireReady) {
    const float dt = GameHelper::deltaTime();
    const bool scoping = IsScoping();
    if (scoping && fireReady) {
        const CharacterMotor* aimed = CurrentAimMotor();
        // With nothing to aim at, the timer and the overlay stay as they are.
        if (!((aimed && aimed->IsAlive) || CurrentAimedObject.Get())) return;
        if (!isAimScoping) {
            const CharacterMotor* motor = _motor.Get();
            // The side offset only holds up the start; once the fade has begun it is not tested
            // again.
            if (motor->IsInAnySideOffset()) return;
            isAimScoping = true;
        }
        CurrentScopeDuration += dt;
        // The alpha is the time held in seconds, capped at 0.75; the timer itself runs on.
        showScope(Mathf::Clamp(CurrentScopeDuration, 0.0f, 0.75f));
        if (ScopeInput) FireInput = true;
        return;
    }
    if (scoping && !fireReady && CurrentScopeDuration > 0.0f) {
        // First frame after the release: sets up a 0.5 s fade-out and requests the shot. As
        // isAimScoping is now off, later frames only fade.
        if (isAimScoping) {
            isAimScoping = false;
            CurrentScopeDuration = 0.5f;
            FireInput = true;
        }
        CurrentScopeDuration -= dt;
        // With a dt of 0.125 the timer goes 0.375, 0.25, 0.125, 0: alpha 0.675 first, ScopeInput
        // off at 0.25 with alpha 0.55, and closed at 0. For a gun that scopes only through
        // ScopeInput, IsScoping then turns false and the last line closes the overlay on the next
        // call.
        if (CurrentScopeDuration < 0.35f) ScopeInput = false;
        if (CurrentScopeDuration <= 0.0f)
            closeScope();
        else
            showScope(Mathf::Clamp(CurrentScopeDuration + 0.3f, 0.0f, 0.75f));
        return;
    }
    // Runs on every idle frame too, so FireInput and ScopeInput are cleared there as well.
    if (!scoping && !fireReady) closeScope();
}

}  // namespace game
