// The animator parameters the motor sets each late update. They are resolved once per controller: a
// parameter the controller lacks is reported once per controller and name and then left alone, so a
// frame never looks a name up in vain.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BaseGun.h"
#include "game/core/GameHelper.h"
#include "game/data/IBattleWorld.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

enum class Kind { Float, Int, Bool, Trigger };

// A row's position is its identity: the Param constants index the table, and AnimatorParameters
// keeps its ids in the same order.
struct ParameterDef {
    const char* name;
    Kind kind;
};

// In the order of CharacterMotor::Param.
constexpr ParameterDef kParameters[] = {
    {"IsDead", Kind::Bool},
    {"IsUsingWeapon", Kind::Bool},
    {"ImmediateIdle", Kind::Trigger},
    {"ImmediateAim", Kind::Trigger},
    {"CrouchToStand", Kind::Float},
    {"MovementSpeed", Kind::Float},
    {"Rotation", Kind::Float},
    {"SmoothRotation", Kind::Float},
    {"Speed", Kind::Float},
    {"AimSpeed", Kind::Float},
    {"AimRotation", Kind::Float},
    {"IsMirrored", Kind::Bool},
    {"MovementX", Kind::Float},
    {"MovementZ", Kind::Float},
    {"IsFalling", Kind::Bool},
    {"IsGrounded", Kind::Bool},
    {"IsWeaponReady", Kind::Bool},
    {"GunType", Kind::Int},
    {"MeleeType", Kind::Int},
    {"WeaponType", Kind::Float},
    {"WeaponSubId", Kind::Float},
    {"IsTool", Kind::Bool},
    {"IsBlocking", Kind::Bool},
    {"Body", Kind::Int},
    {"BodyValue", Kind::Float},
    {"BodyValue0", Kind::Float},
    {"BodyValue1", Kind::Float},
    {"BodyValue2", Kind::Float},
    {"BodyValue3", Kind::Float},
    {"BodyValue4", Kind::Float},
    {"BodyValue5", Kind::Float},
    {"BodyValue6", Kind::Float},
    {"BodyValue7", Kind::Float},
    {"BodyValue8", Kind::Float},
    {"GunVariant", Kind::Float},
    {"Tool", Kind::Float},
    {"IdleToAim", Kind::Float},
    {"IsAlternateUse", Kind::Bool},
    {"IsInCover", Kind::Bool},
    {"IsInLowCover", Kind::Bool},
    {"IsInTallLeftCover", Kind::Bool},
    {"IsInTallCoverBack", Kind::Bool},
    {"CoverDirection", Kind::Float},
    {"CoverHeight", Kind::Float},
    {"ThrowAngle", Kind::Float},
    {"ClimbHeight", Kind::Float},
    {"IsVault", Kind::Bool},
    {"HasGrenade", Kind::Bool},
    {"Shutdown", Kind::Bool},
    {"Jump", Kind::Trigger},
    {"JumpSpeed", Kind::Float},
    {"Fall", Kind::Trigger},
    {"Roll", Kind::Trigger},
    {"Resurrect", Kind::Trigger},
    {"CancelGetHit", Kind::Trigger},
    {"Hit", Kind::Trigger},
    {"ComboHit", Kind::Trigger},
    {"Equip", Kind::Trigger},
    {"Unequip", Kind::Trigger},
    {"IsFiring", Kind::Trigger},
    {"ShootType", Kind::Float},
    {"Pump", Kind::Trigger},
    {"LoadMagazine", Kind::Trigger},
    {"LoadBullet", Kind::Trigger},
    {"InterruptLoad", Kind::Trigger},
    {"ThrowGrenade", Kind::Trigger},
    {"TakeGrenade", Kind::Trigger},
    {"CornerAim", Kind::Trigger},
    {"CoverOffsetDirection", Kind::Int},
    {"GetHit", Kind::Trigger},
    {"GetHitAngle", Kind::Float},
    {"GetHitType", Kind::Int},
    {"GetHitMove", Kind::Float},
    {"SuccessfulBlock", Kind::Trigger},
    {"EndMelee", Kind::Trigger},
};
// Compares only the counts: two swapped rows still compile, and the motor's values then go out
// under the wrong names.
static_assert(sizeof(kParameters) / sizeof(kParameters[0]) == CharacterMotor::ParamCount);

/// (controller, parameter) pairs already reported.
std::set<std::pair<std::string, std::string>>& Reported() {
    // Shared by all motors, so many characters on one controller path give one warning per missing
    // parameter for the whole run.
    static std::set<std::pair<std::string, std::string>> reported;
    return reported;
}

}  // namespace

std::string_view CharacterMotor::ParameterName(int index) {
    return index >= 0 && index < ParamCount ? kParameters[index].name : std::string_view();
}

std::string_view CharacterMotor::ParameterType(int index) {
    if (index < 0 || index >= ParamCount) return {};
    switch (kParameters[index].kind) {
        case Kind::Float:
            return "Float";
        case Kind::Int:
            return "Int";
        case Kind::Bool:
            return "Bool";
        case Kind::Trigger:
            return "Trigger";
    }
    return {};
}

// Called every update, it costs one pointer comparison until the controller changes. Without an
// animator or controller it still fills the tables, with -1 and false, so that the setters do
// nothing.
void CharacterMotor::resolveAnimatorParameters() {
    const engine::AnimatorController* controller = animator_ ? animator_->Controller() : nullptr;
    // Without the _params test a motor with no controller could match a null _paramsController and
    // never get its tables.
    if (_params && _paramsController == controller) return;
    if (!_params) _params = std::make_unique<AnimatorParameters>();
    _paramsController = controller;
    const std::string path = controller ? controller->Path() : std::string();
    for (int i = 0; i < ParamCount; ++i) {
        _params->id[i] = controller ? animator_->ParameterId(kParameters[i].name) : -1;
        _params->present[i] = _params->id[i] >= 0;
        // The order counts: the pair enters the set only when the parameter is missing, and second
        // is true just the first time.
        if (controller && !_params->present[i] && Reported().emplace(path, kParameters[i].name).second) {
            Log::Warning(
                "Animator controller '{}' has no parameter '{}' that the character motor sets; it is "
                "left alone",
                path, kParameters[i].name);
        }
    }
    _params->aimState = engine::Animator::StringToHash("Aim");
    _params->moveCoverOffsetState = engine::Animator::StringToHash("MoveCoverOffset");
    _params->fireState = engine::Animator::StringToHash("Fire");
    _params->loadBulletState = engine::Animator::StringToHash("Load Bullet");
    _params->throwGrenadeState = engine::Animator::StringToHash("ThrowGrenade");
    _params->hasMoveCoverOffset = controller && animator_->HasState(0, _params->moveCoverOffsetState);
    const char* walkTags[] = {"Idle", "Move", "Crouch", "Turn", "Cover"};
    for (int i = 0; i < 5; ++i) _params->walkTags[i] = engine::Animator::StringToHash(walkTags[i]);
    gunLayer = controller ? animator_->GetLayerIndex("Gun") : -1;
    reportReloadStates();
}

// The setters go by the ids resolved for the controller played; one swapped since is resolved first.
int CharacterMotor::parameterId(int index) {
    // Before the first resolve, or without an animator, the answer is -1 and the setter drops its
    // value; an id of 0 or more therefore also proves that animator_ is set. The index must be a
    // valid Param, as it goes straight into the arrays.
    if (!_params || !animator_) return -1;
    if (_paramsController != animator_->Controller()) resolveAnimatorParameters();
    return _params->present[index] ? _params->id[index] : -1;
}

void CharacterMotor::setFloat(int index, float value) {
    const int id = parameterId(index);
    if (id >= 0) animator_->SetFloatById(id, value);
}

void CharacterMotor::setFloatDamped(int index, float value, float dampTime, float dt) {
    const int id = parameterId(index);
    if (id >= 0) animator_->SetFloatById(id, value, dampTime, dt);
}

void CharacterMotor::setBool(int index, bool value) {
    const int id = parameterId(index);
    if (id >= 0) animator_->SetBoolById(id, value);
}

void CharacterMotor::setInt(int index, int value) {
    const int id = parameterId(index);
    if (id >= 0) animator_->SetIntegerById(id, value);
}

void CharacterMotor::setTrigger(int index) {
    // updateAnimator sends its values again each pass, but a trigger sent once before the first
    // pass would be lost, so the tables are made here.
    if (!_params) resolveAnimatorParameters();
    const int id = parameterId(index);
    if (id >= 0) animator_->SetTriggerById(id);
}

void CharacterMotor::resetTrigger(int index) {
    if (!_params) resolveAnimatorParameters();
    const int id = parameterId(index);
    if (id >= 0) animator_->ResetTriggerById(id);
}

float CharacterMotor::animationSpeed() const {
    float madness = 1.0f;
    float slowDown = 1.0f;
    if (actor_) {
        // Madness acts in whole steps: with MadnessFraction 0.5 and MadnessSpeedPerUnit 0.2,
        // floor(2.5) + 1 gives a factor of 3, and less than one unit gives 1. The last test also
        // prevents a division by zero.
        if (actor_->IsSupportMadness && actor_->MadnessFraction > 0.0f && actor_->MadnessSpeedPerUnit > 0.0f)
            madness = std::floor(actor_->MadnessFraction / actor_->MadnessSpeedPerUnit) + 1.0f;
        // Before Actor.Init gives the actor its buffs the slow-down reads 0: the character stands still.
        slowDown = actor_->ActorBuffManager ? actor_->ActorBuffManager->GetSlowDown() : 0.0f;
    }
    return Speed * madness * slowDown * buffEnemySpeedFactor;
}

// Resolves first, because the value setters send nothing without the tables. The blends run on dt;
// bdt counts only the time spent aiming.
void CharacterMotor::updateAnimator() {
    resolveAnimatorParameters();
    const float dt = engine::Time::DeltaTime();
    const float bdt = GameHelper::deltaTime();

    // The other parameters keep their last values, and _isImmediateIdle stays set, so an idle
    // asked for meanwhile plays on the first update alive.
    if (!IsAlive) {
        setBool(ParamIsDead, true);
        setBool(ParamIsUsingWeapon, false);
        CurrentAimDuration = 0.0f;
        return;
    }
    setBool(ParamIsDead, false);

    // A one-time snap: the values go out undamped, so there is no blend from the old pose. With
    // _currentStep at 0 the damped turn further down also aims at 0.
    if (_isImmediateIdle) {
        _isImmediateIdle = false;
        setTrigger(ParamImmediateIdle);
        setFloat(ParamCrouchToStand, _isCrouching ? 0.0f : 1.0f);
        setFloat(ParamMovementSpeed, 0.0f);
        turnImmediately();
        setFloat(ParamRotation, 0.0f);
        _currentAnimatedAngle = bodyYaw();
        _currentStep = 0.0f;
        _stepCursor = 0.0f;
    }
    if (_wantsToImmediatelyAim) setTrigger(ParamImmediateAim);

    setFloat(ParamSpeed, animationSpeed());

    float aimSpeed = AimSpeed;
    // The bonuses change only the value sent: the AimSpeed member stays as it is, and the crouch
    // damping below uses that member. A null property adds nothing.
    if (isPlayer() && IBattleWorld::Current) {
        const BattleInfluences& influences = IBattleWorld::Current->Influences();
        if (influences.BuffProperty) aimSpeed += influences.BuffProperty->AimSpeed;
        if (influences.EquipProperty) aimSpeed += influences.EquipProperty->AimSpeed;
    }
    setFloat(ParamAimSpeed, aimSpeed);

    // Without IK the upper body turns toward the aim by animation.
    if (!_ik.active) {
        // Smoothed without a sign and sent with one: -30 becomes the target 330, which goes out as
        // 330 - 360 = -30. The clamp keeps a long frame from overshooting.
        float wanted = _horizontalAimAngleDiff;
        if (wanted < 0.0f) wanted += 360.0f;
        _smoothAimRotation +=
            (wanted - _smoothAimRotation) * std::clamp(dt * AimSettings.RotationSpeed, 0.0f, 1.0f);
        setFloat(ParamAimRotation,
                 _smoothAimRotation > 180.0f ? _smoothAimRotation - 360.0f : _smoothAimRotation);
    }

    // The animated turn step.
    if (glm::length(_coverOffsetSide + _coverOffsetBack) > Mathf::Epsilon) {
        setFloatDamped(ParamSmoothRotation, 0.0f, 0.05f, dt);
        setFloatDamped(ParamRotation, 0.0f, 0.05f, dt);
    } else if (!_wantsToRotateSmoothly) {
        // At most one of Rotation and SmoothRotation is given the step while the other fades to 0,
        // so the same step is not played twice. A smooth turn also needs a grounded, nearly still
        // character.
        setFloatDamped(ParamSmoothRotation, 0.0f, 0.05f, dt);
        setFloatDamped(ParamRotation, _currentStep, 0.05f, dt);
    } else {
        setFloatDamped(ParamRotation, 0.0f, 0.05f, dt);
        const bool smooth = _isGrounded && _movementInput < 0.5f && !_isClimbing && !_isFalling;
        setFloatDamped(ParamSmoothRotation, smooth ? _currentStep : 0.0f, 0.05f, dt);
    }

    setBool(ParamIsMirrored, _isMirrored);

    // Gait and direction.
    const bool accelerating = _movementInput > 0.5f;
    // The first match wins: sprinting gives 2 even while crouched, crouching or cover gives 0.5,
    // and otherwise the speed counts up to 1.
    const float gait = _useSprintingAnimation          ? 2.0f
                       : (_isCrouching || IsInCover()) ? 0.5f
                                                       : std::min(_currentMovement.Magnitude, 1.0f);
    // An input of 0.8 while crouching aims at 0.5 * 0.8 = 0.4; an input of 0.5 or less aims at 0
    // with the other damping.
    if (accelerating)
        setFloatDamped(ParamMovementSpeed, gait * _movementInput, AccelerationDamp * 0.1f, dt);
    else
        setFloatDamped(ParamMovementSpeed, 0.0f, DeccelerationDamp * 0.1f, dt);
    glm::vec3 local = _localMovement;
    const float magnitude = _currentMovement.Magnitude;
    // Leaves the direction without the speed: (1.2, 0, 1.6) at magnitude 2 becomes (0.6, 0, 0.8),
    // and mirrored its x is -0.6. A magnitude near 0 is skipped, so standing still does not divide
    // by zero.
    if (magnitude > Mathf::Epsilon) local /= magnitude;
    if (_isMirrored) local.x = -local.x;
    const float directionDamp = (accelerating ? AccelerationDamp : DeccelerationDamp) * 0.02f;
    setFloatDamped(ParamMovementX, local.x, directionDamp, dt);
    setFloatDamped(ParamMovementZ, local.z, directionDamp, dt);

    setBool(ParamIsFalling, _isFalling && !_isJumping);
    setBool(ParamIsGrounded, _isGrounded);
    setBool(ParamIsWeaponReady, IsWeaponReady() || _isRolling || (_isClimbing && _climbTime > 0.7f));

    // The weapon held.
    const BaseGun* gun = _weaponEquipState != WeaponEquipState::Unequipped ? _equippedWeapon.Gun() : nullptr;
    // In the Unequipped state gun is null even if a weapon is still assigned, so the type and sub
    // id go out as 0.
    setInt(ParamGunType, gun ? static_cast<int>(gun->Type) : 0);
    setInt(ParamMeleeType, 0);
    // Dual wielding replaces the type with 9 in this parameter, while GunType keeps the gun's own.
    setFloat(ParamWeaponType,
             gun ? (IsDualWielding ? 9.0f : static_cast<float>(static_cast<int>(gun->Type))) : 0.0f);
    setFloat(ParamWeaponSubId, gun ? static_cast<float>(gun->SubId) : 0.0f);
    setBool(ParamIsTool, _equippedWeapon.ToolType() != ToolType::None &&
                             _weaponEquipState != WeaponEquipState::Unequipped);
    setBool(ParamIsBlocking, _wantsToBlock);
    const int body = weaponBodyValue();
    setInt(ParamBody, body);
    setFloatDamped(ParamBodyValue, static_cast<float>(body), 0.1f, dt);
    if (animator_->IsHuman()) {
        // One weight per body value: for body 3, BodyValue3 eases toward 1 and the other eight
        // toward 0, and a body outside 0 to 8 fades all nine. ParamBodyValue0 + i needs the nine
        // parameters to stay side by side in the table.
        for (int i = 0; i < 9; ++i) setFloatDamped(ParamBodyValue0 + i, body == i ? 1.0f : 0.0f, 0.1f, dt);
    }
    setFloatDamped(ParamGunVariant, static_cast<float>(weaponGunVariant()), 0.1f, dt);
    setFloatDamped(ParamTool,
                   static_cast<float>(HasGrenadeInHand() ? 0 : static_cast<int>(_equippedWeapon.ToolType())),
                   0.1f, dt);

    const bool aiming = IsAimingGun() || IsHoldAiming();
    setFloatDamped(ParamIdleToAim, (IsInLowCover() || IsInAnySideOffset()) && aiming ? 1.0f : 0.0f, 0.05f,
                   dt);
    setBool(ParamIsUsingWeapon, aiming);
    setBool(ParamIsAlternateUse, false);

    updateCoverAnimator(false);
    setFloat(ParamClimbHeight, _climbHeight);
    setBool(ParamIsVault, _isVaulting);

    // Crouching.
    float crouchToStand = 1.0f;
    // 0 is crouched and 1 is standing. An explicit crouch wins over cover; in low cover a
    // character aiming its gun stands only if it aims through the cover plane.
    if (_isCrouching) {
        crouchToStand = 0.0f;
    } else if (IsInLowCover() && IsAimingGun()) {
        crouchToStand = _isAimingThroughCoverPlane ? 1.0f : 0.0f;
    } else if (_hasCrouchCover && !IsAimingGun() && !IsInTallCover() && !IsHoldAiming()) {
        const float range = CoverSettings.MaxCrouchDistance - CoverSettings.MinCrouchDistance;
        const float distance = glm::distance(GetNode()->Position(), _crouchCoverPosition);
        crouchToStand =
            range > 1e-4f ? Mathf::Clamp01(distance / range - CoverSettings.MinCrouchDistance) : 1.0f;
    }
    // A faster aim shortens the blend down to 0.05: AimSpeed 1 gives 0.1, AimSpeed 4 gives 0.025
    // and so 0.05. An AimSpeed of 0 or less takes 0.05 and avoids the division.
    setFloatDamped(ParamCrouchToStand, crouchToStand,
                   std::max(0.05f, AimSpeed > 0.0f ? 0.1f / AimSpeed : 0.05f), dt);

    setBool(ParamHasGrenade, _isGrenadeTakenOut);
    setBool(ParamShutdown, IsShutdown() && !IsFrozen());

    // Time in the aim pose of the "Gun" layer.
    bool inAim = false;
    // The pose counts only while the base layer is not in MoveCoverOffset. Without a Gun layer
    // inAim stays false.
    if (gunLayer >= 0 && _params) {
        inAim = animator_->GetCurrentAnimatorStateInfo(gunLayer).shortNameHash == _params->aimState &&
                animator_->GetCurrentAnimatorStateInfo(0).shortNameHash != _params->moveCoverOffsetState;
    }
    // One update outside the pose sets the time back to 0, so it measures unbroken aiming, not a
    // total.
    CurrentAimDuration = inAim ? CurrentAimDuration + bdt : 0.0f;
}

}  // namespace game
