// The frame update, the physics step and the late update: the motor's main step, in which the wishes
// of the frame are consumed.
#include <algorithm>
#include <cmath>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterCamera.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Characters.h"
#include "game/ai/Cover.h"
#include "game/combat/BaseGun.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"
#include "game/data/StaticDatas.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// A missing world counts as suspended, so Update() does nothing until there is one.
bool WorldSuspended() {
    return GameWorld::Instance == nullptr || GameWorld::Instance->IsSuspended;
}

}  // namespace

// Ends the slow-down of an enemy once its time is up and renews the aim of a shield-bearer. The
// renewal has to happen in each frame, because clearWishes() drops the wish to aim at the end of
// the step.
void CharacterMotor::Update() {
    if (!operational_ || WorldSuspended()) return;
    if (isBuffEnemySpeedSlow &&
        GameHelper::GameTime() - enterBuffSpeedSlowTime >= StaticDatas::EnemySpeedSlowDuration) {
        buffEnemySpeedFactor = 1.0f;
        isBuffEnemySpeedSlow = false;
    }
    // A shield-bearer keeps its shield up: it always aims.
    if (!isPlayer() && _weaponEquipState == WeaponEquipState::Equipped && _equippedWeapon.Shield) InputAim();
}

void CharacterMotor::FixedUpdate() {
    if (!operational_) return;
    updateFeet();
}

// The animator follows its renderers as one but reads visible until the first visibility pass; a renderer
// reads visible only once a camera has seen it, so a character just spawned out of sight gets no IK.
bool CharacterMotor::anyRendererVisible() const {
    if (animator_ && !animator_->IsVisible()) return false;
    for (const auto& renderer : _renderers) {
        if (renderer && renderer->IsVisible()) return true;
    }
    return false;
}

// The order of the steps matters. Gravity comes before updateCommon(), so that a jump can
// overwrite the velocity. moveAndRotate() follows it, because it reads the movement that
// updateWalk() worked out. The capsule and the animator then see the finished state, and
// endOfFrame() clears the wishes after their readers are done. A suspended frame returns before
// any of this, so its wishes and timers are kept until the world runs again.
void CharacterMotor::LateUpdate() {
    if (!operational_ || !GameWorld::IsRunning()) return;
    const bool ikVisible =
        _renderers.empty() || anyRendererVisible() || _targetLayer == Layers::Get().ScopeLayerMask;
    if (WorldSuspended()) {
        // Frozen in place: only the pose follows, so a paused frame still looks right.
        if (IsAlive && ikVisible) updateIK();
        return;
    }
    const float dt = engine::Time::DeltaTime();

    // 3. Registry.
    if (!IsAlive && _isRegistered) {
        Characters::Unregister(this);
        _isRegistered = false;
    } else if (IsAlive && !_isRegistered && IsActiveAndEnabled()) {
        Characters::Register(this);
        _isRegistered = true;
    }

    // Weapons, aiming and movement are skipped for the dead. The velocity is zeroed on each frame,
    // so nothing carries the body along, while updateGround() keeps _isGrounded current.
    if (!IsAlive) {
        // 4. A dead body lies still.
        _isCrouching = false;
        _isWeaponBlocked = false;
        setBodyVelocity(glm::vec3(0.0f));
        updateGround();
    } else {
        // 5. A helicopter never falls.
        if (actor_ && actor_->Info && actor_->Info->IsHelicopter && _ignoreFallTimer <= 100.0f)
            _ignoreFallTimer = 99999.0f;

        // 6. Timers.
        if (_getHitWait > 0.0f) _getHitWait -= dt;
        if (_weaponGrabTimer > 0.0f) _weaponGrabTimer -= dt;
        if (_postFireAimWait > 0.0f) _postFireAimWait -= dt;

        // 7. Weapons that force aiming.
        if (_weaponEquipState == WeaponEquipState::Equipped) {
            // Both values force aiming; 2 also sets _wouldTurnImmediately, with which
            // moveAndRotate() can turn the whole way in one frame. In cover either one is put off
            // until the character leaves it.
            const int aiming = static_cast<int>(_equippedWeapon.Aiming);
            if (aiming == 2) {
                if (IsInCover()) {
                    _wantsToAimWhenLeavingCover = true;
                } else {
                    _wantsToAim = true;
                    _wouldTurnImmediately = true;
                }
            } else if (aiming == 1) {
                if (IsInCover())
                    _wantsToAimWhenLeavingCover = true;
                else
                    _wantsToAim = true;
            }
        }

        // 8. Crouch, sprint animation, cover time, pump.
        _coverUpdateTimer += dt;
        // The wish to crouch is ignored in low cover, so updateCapsule() can reach the cover's own
        // heights there.
        _isCrouching = _wantsToCrouch && (!IsInCover() || coverIsTall());
        if (_sprintAnimationOffDelay <= 0.0f)
            _useSprintingAnimation = false;
        else
            _sprintAnimationOffDelay -= dt;
        _coverTime = IsInCover() ? _coverTime + dt : 0.0f;
        if (_postPumpDelay > 0.0f) _postPumpDelay -= dt;
        if (_willPerformPump) {
            _pumpWait -= dt;
            if (_pumpWait <= 0.0f) InputPump(0.0f);
        }

        // 9.-11.
        updateAngles();
        applyGravity(GameHelper::deltaTime());
        updateWeaponBlocked();

        // 12.
        updateWeapons();
        updateGrenade();
        updateCoverPlane();
        if (_isInProcess && _process.LeaveCover) _potentialCover = nullptr;

        // 13.
        if (!_isPerformingCustomAction) {
            if (_isClimbing)
                updateClimb();
            else
                updateCommon();
        }
        if (_isPerformingCustomAction || _isClimbing) _potentialCover = nullptr;

        // 14.
        if (!IsCustomController) moveAndRotate();

        // 15. Hands, IK, the gun's own update and the timers.
        const bool wantsMirror = _wantsToMirror &&
                                 (_wantsToAim || _wantsToZoom || _keepZoomingAndPotentiallyReloading) &&
                                 _weaponEquipState != WeaponEquipState::Unequipped;
        _isMirrored = wantsMirror || (IsInTallCover() && IsStandingLeftInCover());
        if (ikVisible)
            updateIK();
        else
            _ik.active = false;
        updateArmAimWeight(dt);
        if (_weaponEquipState == WeaponEquipState::Equipped) {
            if (BaseGun* gun = _equippedWeapon.Gun()) gun->UpdateManually();
        }
        // These timers are advanced after their readers: gravity, landing and path steering above
        // saw the time up to the previous frame. The cap of 1 lies over the largest limit they are
        // compared with here, 0.5 second, so it does not affect those tests.
        if (_movementInput > Mathf::Epsilon)
            _noMovementTimer = 0.0f;
        else
            _noMovementTimer = std::min(1.0f, _noMovementTimer + dt);
        if (_isGrounded) {
            _groundTimer = std::min(1.0f, _groundTimer + dt);
            _nogroundTimer = 0.0f;
        } else {
            _nogroundTimer = std::min(1.0f, _nogroundTimer + dt);
            _groundTimer = 0.0f;
        }
    }

    // 16.-18.
    updateCoverNotification();
    updateCapsule();
    updateAnimator();
    endOfFrame();
}

void CharacterMotor::updateAngles() {
    // A body target nobody renews drifts back to straight ahead.
    if (GameHelper::GameTime() - _lastBodyTargetTime > 0.1f)
        _bodyTarget = VirtualHead() + GetNode()->Forward();
    // _currentBodyTarget is the target as moveAndRotate() eased it on the previous frame, so the
    // angle trails the wanted one. A target straight above or below the head leaves the old
    // horizontal angle in place.
    const glm::vec3 delta = _currentBodyTarget - VirtualHead();
    if (delta.x != 0.0f || delta.z != 0.0f) _horizontalAngle = std::atan2(delta.x, delta.z) * Mathf::Rad2Deg;
    const float flat = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    if (flat > 1e-6f || std::abs(delta.y) > 1e-6f)
        _verticalAngle = std::atan2(delta.y, flat) * Mathf::Rad2Deg;
    if (!engine::IsFinite(_horizontalAngle)) _horizontalAngle = bodyYaw();
    if (!engine::IsFinite(_verticalAngle)) _verticalAngle = 0.0f;
}

void CharacterMotor::applyGravity(float bdt) {
    if (!IsAlive || _isClimbing) return;
    // g points up and is subtracted below: with a Gravity of 10 and a step of 0.02 the vertical
    // speed drops by 0.2.
    const glm::vec3 g = kUp * (Gravity * bdt);
    glm::vec3 velocity = body_->Velocity();
    if (!_isGrounded || _isRolling) {
        velocity -= g;
    } else if (_noMovementTimer >= 0.2f && _slope < MinSlope && _groundTimer >= 0.2f) {
        return;  // standing still on level ground: nothing to pull
    } else if (_isOnSlope && _noMovementTimer > 0.0f && !_isJumping) {
        // Standing on a slope, the speed is wiped rather than lowered; otherwise the pull would
        // add up and the body would slide down.
        velocity = glm::vec3(0.0f);
    } else if (!_isOnSlope && _jumpTimer < 0.1f) {
        velocity -= g * 2.0f;
    } else {
        velocity -= g;
    }
    setBodyVelocity(velocity);
}

// Casts from the head toward the aim target and marks the weapon as blocked when a cover or an
// obstacle stands within 1.2 units, or 0.75 while zooming with an aimed gun. The mark is worked
// out anew in each call and stays off in cover, without a gun and for a weapon with
// PreventArmLowering.
void CharacterMotor::updateWeaponBlocked() {
    _isWeaponBlocked = false;
    if (_weaponEquipState == WeaponEquipState::Unequipped || !_equippedWeapon.Gun() || IsInCover() ||
        _equippedWeapon.PreventArmLowering)
        return;
    const glm::vec3 head = VirtualHead();
    const glm::vec3 delta = _aimTarget - head;
    const float length = glm::length(delta);
    // The negated comparison turns away a NaN length as well, and a target at the head itself, for
    // which there is no direction to cast in.
    if (!(length > 1e-6f) || !engine::IsFinite(length)) return;
    const float reach = (IsAimingGun() && _wantsToZoom) ? 0.75f : 1.2f;
    const Layers& layers = Layers::Get();
    const uint32_t mask = static_cast<uint32_t>(layers.CoverLayerMasks | layers.ObstacleLayerMasks);
    engine::RaycastHit hits[8];
    const int count = engine::Physics::RaycastNonAlloc(head, delta / length, hits, reach, mask,
                                                       engine::QueryTriggers::Ignore);
    for (int i = 0; i < count; ++i) {
        const engine::Node* hit = hits[i].GetNode();
        if (hit && (hit == GetNode() || hit->IsChildOf(*GetNode()))) continue;
        _isWeaponBlocked = true;
        return;
    }
}

void CharacterMotor::updateCommon() {
    // 1. The cover search interval.
    const bool hasInput = _inputMovement.IsMoving();
    const glm::vec3 position = GetNode()->Position();
    // _lastKnownPosition follows only after more than 0.1 unit has been made, so slow creeping
    // adds up and in the end still counts as movement.
    const bool moved = glm::distance(position, _lastKnownPosition) > 0.1f;
    if (moved) _lastKnownPosition = position;
    const CoverUpdateSettings& u = CoverSettings.Update;
    const float interval = (!hasInput && !moved) ? (IsInCover() ? u.IdleCover : u.IdleNonCover)
                                                 : (IsInCover() ? u.MovingCover : u.MovingNonCover);
    if (_equippedWeapon.PreventCovers) {
        clearCover();
    } else if (_coverUpdateTimer >= interval - 1e-4f || _delayedCoverUpdate ||
               _wantsToImmediatelyUpdatePotentialCover || (_wantsToTakeCover && _potentialCover)) {
        if (_delayedCoverUpdate) {
            _delayedCoverUpdate = false;
            _wantsToTakeCover = true;
        }
        // The random start spreads the searches of many characters over different frames. With an
        // interval of 0.5 the next search comes 0.4 to 0.55 second later, unless a wish brings it
        // forward.
        _coverUpdateTimer = engine::Random::Range(-0.05f, 0.1f);
        updateCover();
    }

    // 2. Climbing.
    if (_isWeaponBlocked && IsInLowCover() && _wantsToAim) clearCover();
    if (_equippedWeapon.PreventClimbing) _wantsToClimbCover = nullptr;
    if (_wantsToClimbCover) startClimb();

    // 3. The roll, aim and fire.
    updateRolling();
    // A roll cuts the step short: aiming, melee, use and fire are left out, while the walk and the
    // vertical step still run. updateRolling() may have started the roll in this very call.
    if (_isRolling) {
        updateWalk();
        updateVertical();
        return;
    }
    updateAim();
    updateMelee();
    updateUse();
    if (!_isGettingHit) updateFire();

    // 4. Walking and the vertical step.
    if (_isInProcess && !_process.CanMove) {
        updateGround();
    } else {
        updateWalk();
        updateVertical();
    }
}

// The tests stand in order of priority and the first that holds decides, so a character in cover
// gets the cover speed even with its weapon drawn. moveAndRotate() calls this after its own roll
// and air branches, so there the first two tests do not apply.
float CharacterMotor::rotationSpeedForState() const {
    if (_isRolling || _isIntendingToRoll) return RollSettings.RotationSpeed;
    if (_isJumping || _isIntendingToJump || !_isGrounded) return JumpSettings.RotationSpeed;
    if (_isThrowing && !_hasThrown) return TurnSettings.GrenadeRotationSpeed;
    if (IsInCover())
        return IsInTallCover() ? CoverSettings.TallRotationSpeed : CoverSettings.LowRotationSpeed;
    if (_useSprintingAnimation) return TurnSettings.SprintingRotationSpeed;
    if (_weaponEquipState != WeaponEquipState::Unequipped && !_equippedWeapon.Gun() &&
        _equippedWeapon.HasMelee())
        return TurnSettings.MeleeIdleRotationSpeed;
    if (_weaponEquipState != WeaponEquipState::Unequipped || _movementInput > 0.5f)
        return TurnSettings.RunningRotationSpeed;
    return TurnSettings.StandingRotationSpeed;
}

// Turns the animation's motion in this frame into velocity and the wanted angle into rotation.
// updateWalk() supplies _currentMovement and _movementInput beforehand, and updateBodyAngleDiff()
// must run before a turn, since turn() spends the difference it sets.
void CharacterMotor::moveAndRotate() {
    const float dt = engine::Time::DeltaTime();
    const float bdt = GameHelper::deltaTime();
    engine::Node* node = GetNode();

    // 1. A sprint steers the body with the movement.
    const glm::vec3 moveDirection = _currentMovement.Direction;
    if (_currentMovement.IsMoving() && _useSprintingAnimation &&
        (moveDirection.x != 0.0f || moveDirection.z != 0.0f))
        _horizontalAngle = std::atan2(moveDirection.x, moveDirection.z) * Mathf::Rad2Deg;

    // 2. Root motion, none just after a teleport between covers.
    _rootMotionDelta = animator_->DeltaPosition();
    _rootRotationDelta = animator_->DeltaRotation();
    glm::vec3 rootVelocity(0.0f);
    const bool afterTeleport = GameHelper::GameTime() - startTransportCoverTime < 0.1f;
    // Root motion of 0.06 unit in a step of 0.02 is a speed of 3. A step of zero length gives no
    // speed instead of a division by zero.
    if (bdt > 0.0f && !afterTeleport) rootVelocity = _rootMotionDelta / bdt;
    if (!engine::IsFinite(rootVelocity)) rootVelocity = glm::vec3(0.0f);
    float speed = glm::length(rootVelocity) + (actor_ ? actor_->CurrentSpeedWithoutAnim : 0.0f);

    // 3. Path steering toward the next corner.
    glm::vec3 direction = moveDirection;
    if (_currentMovement.IsMoving() && !_isFalling && IsAlive && (_isGrounded || _nogroundTimer < 0.5f) &&
        NavPoints.size() > 1) {
        glm::vec3 toCorner = NavPoints[1] - node->Position();
        toCorner.y = 0.0f;
        const float distance = glm::length(toCorner);
        if (distance > 1e-4f && bdt > 0.0f) {
            direction = toCorner / distance;
            // The speed is held to what reaches the corner within this step, before MoveMultiplier
            // and _movementInput are applied: a corner 0.05 unit away with a step of 0.02 allows
            // 2.5.
            speed = std::min(distance / bdt, speed);
        }
    }

    // 4. The body target follows the wanted one; the aim is held within its angle.
    _currentBodyTarget = Mathf::ExpEase(_currentBodyTarget, _bodyTarget, _bodyTurnSpeed, dt);
    if (!engine::IsFinite(_currentBodyTarget)) _currentBodyTarget = _bodyTarget;
    {
        const glm::vec3 aim = _aimTarget - VirtualHead();
        const float aimAngle =
            (aim.x != 0.0f || aim.z != 0.0f) ? std::atan2(aim.x, aim.z) * Mathf::Rad2Deg : bodyYaw();
        _horizontalAimAngleDiff = std::clamp(Mathf::DeltaAngle(bodyYaw(), aimAngle), -AimSettings.MaxAimAngle,
                                             AimSettings.MaxAimAngle);
    }
    if (IsInCover()) stickToCover();

    updateBodyAngleDiff();

    // 5. and the body's velocity by state (first match).
    if (_isClimbing) {
        updateAnimatedTurnStep();
        return;
    }
    if (IsMovingToCoverOffset()) {
        // The step out of the cover turns the body as the animation does, until the character may aim.
        if (_canAimInThisOffsetAnimationOrIsAtTheEndOfIt) {
            turn(TurnSettings.StandingRotationSpeed);
        } else {
            const glm::quat rotation = node->Rotation() * _rootRotationDelta;
            if (engine::IsFinite(rotation)) node->SetRotation(rotation);
        }
    } else if (_isRolling || _isIntendingToRoll) {
        turn(RollSettings.RotationSpeed);
        // The intent to roll only turns the body; the roll's own velocity is set once the roll has
        // begun.
        if (_isRolling) {
            if (_isGrounded) {
                glm::vec3 velocity = rootVelocity;
                velocity.y = body_->Velocity().y - Gravity * bdt;
                // A roll keeps to its line: what drifts toward the potential cover (sideways without one)
                // is taken out.
                const game::Cover* potential = PotentialCover();
                // The projection needs side to have unit length. A velocity of (1, 0, 3) with a
                // side of (1, 0, 0) becomes (0, 0, 3).
                const glm::vec3 side = potential ? potential->Forward() : node->Right();
                velocity -= side * glm::dot(velocity, side);
                applyVelocityToTheGround(velocity);
            } else {
                glm::vec3 velocity = body_->Velocity();
                const glm::vec3 horizontal =
                    Mathf::ExpEase(glm::vec3(velocity.x, 0.0f, velocity.z), glm::vec3(0.0f), 1.0f, dt);
                setBodyVelocity(glm::vec3(horizontal.x, velocity.y, horizontal.z));
            }
        }
    } else if (_isJumping || _isIntendingToJump || !_isGrounded) {
        // No velocity is set here: in the air the body keeps the speed it left the ground with,
        // and gravity changes it through applyGravity().
        turn(JumpSettings.RotationSpeed);
    } else if (_isGettingHit) {
        setBodyVelocity(bdt > 0.0f && !afterTeleport ? rootVelocity : glm::vec3(0.0f));
        const glm::quat rotation = node->Rotation() * _rootRotationDelta;
        if (engine::IsFinite(rotation)) node->SetRotation(rotation);
    } else if (_isPerformingCustomAction) {
        applyVelocityToTheGround(rootVelocity);
    } else {
        const bool animatedCover = IsInCover() && !IsAimingGun() && !IsHoldAiming();
        // A wish to turn at once is refused in cover unless the character aims or holds its aim,
        // and in tall cover CurrentAimDuration must have passed 0.2 as well. A running process
        // turns at once in any case.
        const bool immediate = _isInProcess || (_wouldTurnImmediately && !animatedCover &&
                                                (CurrentAimDuration > 0.2f || !IsInTallCover()));
        if (immediate)
            turnImmediately();
        else
            turn(rotationSpeedForState());

        if (!IsInCover()) {
            if (_movementInput <= Mathf::Epsilon) {
                setBodyVelocity(glm::vec3(0.0f));
            } else if (speed > Mathf::Epsilon) {
                glm::vec3 d(direction.x, 0.0f, direction.z);
                const float length = glm::length(d);
                if (length > 1e-6f) {
                    d /= length;
                } else {
                    glm::vec3 v(rootVelocity.x, 0.0f, rootVelocity.z);
                    const float vl = glm::length(v);
                    d = vl > 1e-6f ? v / vl : glm::vec3(0.0f);
                }
                applyVelocityToTheGround(d * (MoveMultiplier * speed * _movementInput) +
                                         kUp * MoveStairFactor);
            }
        } else {
            moveInCover(rootVelocity);
        }
    }
    // Comes after the turn, as it adds what is left of _horizontalAngleDiff to the body's new yaw.
    updateAnimatedTurnStep();
}

void CharacterMotor::updateCapsule() {
    const float dt = engine::Time::DeltaTime();
    // 1. A ragdolled body lets bullets through its capsule to the body parts.
    if (!IsAlive && ragdollController) {
        if (!capsule_->IsTrigger()) capsule_->SetIsTrigger(true);
    } else if (IsAlive && capsule_->IsTrigger()) {
        capsule_->SetIsTrigger(false);
    }

    // 2. The middle of a climb passes through the cover.
    const CharacterClimbSettings& climb = _isVaulting ? VaultSettings : ClimbSettings;
    const bool passThrough = _isClimbing && _climbTime > climb.CollisionOff && _climbTime < climb.CollisionOn;
    // Equality here means the collider is in the wrong state, so it is switched on a change and
    // otherwise left alone. Switching it back on restarts _groundTimer, which holds back footsteps
    // until more than 0.2 second has passed on the ground.
    if (passThrough == capsule_->Enabled()) {
        capsule_->SetEnabled(!passThrough);
        if (!passThrough) _groundTimer = 0.0f;
    }

    // 3. The height the state wants.
    float target = _defaultCapsuleHeight;
    // The first match decides: a climb, a jump or a roll outranks crouching, and a character being
    // hit takes neither the crouching height nor those of low cover.
    if (_isClimbing && _climbTime < 0.5f)
        target = climb.CapsuleHeight;
    else if (_isJumping && _jumpTimer < JumpSettings.HeightDuration)
        target = JumpSettings.CapsuleHeight;
    else if (_isRolling)
        target = RollSettings.CapsuleHeight;
    else if (_isCrouching && !_isGettingHit)
        target = CrouchHeight;
    else if (IsInLowCover() && !IsHoldFire && !_isGettingHit)
        target = (IsAimingGun() && !_isAimingThroughCoverPlane) ? CoverSettings.LowAimCapsuleHeight
                                                                : CoverSettings.LowCapsuleHeight;
    float height = Mathf::ExpEase(_capsuleHeight, target, 10.0f, dt);
    // Easing alone would keep creeping toward the target. The snap lets the exact comparison at
    // the end come to rest, so the height listeners are not called on frame after frame.
    if (std::abs(height - target) < 1e-4f) height = target;
    if (!engine::IsFinite(height)) height = target;
    _capsuleHeight = height;
    capsule_->SetHeight(height);

    // 4. The centre keeps the feet on the ground.
    if (!(actor_ && actor_->Info && actor_->Info->IsHelicopter)) {
        glm::vec3 center = capsule_->Center();
        // The centre drops by half the height that was lost. With a default height of 2 and centre
        // of 1, a height of 1.2 puts the centre at 0.6, so the bottom stays at 0. The radius is
        // the lowest centre allowed.
        center.y =
            std::max(capsule_->Radius(), _defaultCapsuleCenter - (_defaultCapsuleHeight - height) * 0.5f);
        capsule_->SetCenter(center);
    }

    // 5.
    if (height != _previousCapsuleHeight) {
        _previousCapsuleHeight = height;
        for (ICharacterHeightListener* listener : _heightListeners) listener->OnCurrentHeight(height);
        CurrentHeightChanged.Invoke(height);
    }
}

void CharacterMotor::updateCoverNotification() {
    game::Cover* cover = Cover();
    // Notices go out when the cover differs from the last one reported. Going straight from one
    // cover to another gives an enter notice with no leave notice before it.
    if (cover == _lastNotifiedCover) return;
    _lastNotifiedCover = cover;
    if (cover) {
        for (ICharacterCoverListener* listener : _coverListeners) listener->OnEnterCover(cover);
        EnteredCover.Invoke(cover);
        CoverLeavePosition = coverEnterPosition();
    } else {
        for (ICharacterCoverListener* listener : _coverListeners) listener->OnLeaveCover();
        ExitedCover.Invoke();
    }
}

void CharacterMotor::endOfFrame() {
    const float dt = engine::Time::DeltaTime();
    _keepZoomingAndPotentiallyReloading = false;
    // Starts and stops are found by comparison with the previous frame, so this has to come before
    // clearWishes() drops _wantsToZoom.
    const bool zoomStarted = _wantsToZoom && !_wantedToZoom;
    const bool zoomStopped = !_wantsToZoom && _wantedToZoom;
    _wantedToZoom = _wantsToZoom;
    _wantedToScope = _wantsToScope;
    _aimTimer = IsAiming() ? _aimTimer + dt : 0.0f;
    if (zoomStarted) NotifyZoom();
    if (zoomStopped) NotifyUnzoom();
    const BaseGun* gun = _weaponEquipState != WeaponEquipState::Unequipped ? _equippedWeapon.Gun() : nullptr;
    if (gun) {
        // With a gun the recoil fades at a steady rate and stops at 0; without one it is dropped
        // at once.
        const float recover = gun->Recoil.RecoveryRate * RecoilRecovery * dt;
        _verticalRecoil = Mathf::MoveTowards(_verticalRecoil, 0.0f, recover);
        _horizontalRecoil = Mathf::MoveTowards(_horizontalRecoil, 0.0f, recover);
    } else {
        _verticalRecoil = _horizontalRecoil = 0.0f;
    }
    applyMovementHoldRule(dt);
    _wasAimingGun = IsAimingGun();
    clearWishes();

    // These events follow clearWishes(), so a wish made by one of their handlers lasts into the
    // next step.
    if (IsAlive != _wasAlive) {
        _wasAlive = IsAlive;
        if (IsAlive)
            Resurrected.Invoke();
        else
            Died.Invoke();
    }
    if (CharacterCamera* camera = _lateUpdateCamera.Get()) {
        // The reference is let go before the call, so a request counts once and one made during
        // the call is kept for the next frame.
        _lateUpdateCamera.Reset();
        camera->UpdateForCharacterMotor();
    }
    if (IsInWormhole) {
        // Set last, so that it replaces the velocity the movement chose. The flag is dropped here
        // and has to be set again for each frame that needs it.
        setBodyVelocity(WormholeVelocity);
        IsInWormhole = false;
    }
}

// A wish holds for one step and must be renewed by whoever wants it to last; _targetLayer likewise
// returns to the character layers. The movement command is not touched here, as
// applyMovementHoldRule() decides how long it lasts.
void CharacterMotor::clearWishes() {
    _wantsToCrouch = false;
    _wantsToAim = false;
    _wantsToAimWhenLeavingCover = false;
    _wantsToImmediatelyAim = false;
    _wouldTurnImmediately = false;
    _wantsToZoom = false;
    _wantsToScope = false;
    _wantsToTakeCover = false;
    _wantsToImmediatelyUpdatePotentialCover = false;
    _wantsToClimbCover = nullptr;
    _wantsToJump = false;
    _wantsToSprint = false;
    _wantsToRotateSmoothly = false;
    _wantsToCrouchNearCovers = false;
    _wantsToMirror = false;
    _wantsToStopAimingWhenEnteringCover = false;
    _wantsToFaceInADirection = false;
    _wantsMeleeComboCheck = false;
    _wantsPreciseHands = false;
    _needsTarget = false;
    _wantsToBlock = false;
    _targetLayer = Layers::Get().CharacterLayerMasks;
}

void CharacterMotor::applyMovementHoldRule(float dt) {
    if (!_inputMovement.IsMoving()) {
        _movementHoldTime = 0.0f;
        _movementHoldDuration = 0.0f;
        return;
    }
    // With a duration of 0.1 and frames of 0.04 the time reads 0.04, 0.08 and 0.12, so the command
    // ends after the third frame. A duration of 0 ends it after one. The small tolerance keeps a
    // rounding error from adding a frame.
    _movementHoldTime += dt;
    if (_movementHoldTime >= _movementHoldDuration - 1e-5f) {
        // The hold ran out: the driver must ask again to keep moving.
        _inputMovement = CharacterMovement{};
        _movementHoldTime = 0.0f;
        _movementHoldDuration = 0.0f;
    }
}

// A non-finite velocity is reported and dropped, and the body keeps the one it had, so a single
// bad value does not spread into the physics.
void CharacterMotor::setBodyVelocity(glm::vec3 velocity) {
    if (!engine::IsFinite(velocity)) {
        engine::WarnNonFinite(this, "CharacterMotor", "velocity");
        return;
    }
    body_->SetVelocity(velocity);
}

// Guards the node in the same way: given a non-finite position, it stays where it is.
void CharacterMotor::moveBodyTo(glm::vec3 position) {
    if (!engine::IsFinite(position)) {
        engine::WarnNonFinite(this, "CharacterMotor", "position");
        return;
    }
    GetNode()->SetPosition(position);
}

}  // namespace game
