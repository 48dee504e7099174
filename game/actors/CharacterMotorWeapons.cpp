// Weapons, aiming, firing, reloads and grenades: the equip cycle the "Gun" layer drives, which guns may
// fire each frame, the fire step, the loading cycle the reload states drive, and the grenade's take,
// throw and release.
#include <algorithm>
#include <cmath>
#include <span>

#include "engine/anim/AnimatorController.h"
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
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterMotorBehaviours.h"
#include "game/actors/CoverAimState.h"
#include "game/ai/Cover.h"
#include "game/combat/BaseGun.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Grenade.h"
#include "game/combat/GrenadePath.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioController.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/IBattleWorld.h"
#include "game/data/StaticDatas.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

/// Yaw (degrees) of a direction on the ground plane; fallback for a vertical or zero one.
float YawOf(glm::vec3 direction, float fallback) {
    // Yaw runs from +Z towards +X: (0, 0, 1) gives 0 degrees, (1, 0, 0) gives atan2(1, 0) = 90. A
    // direction without a ground part has no yaw, so the caller's fallback stands in.
    if (direction.x == 0.0f && direction.z == 0.0f) return fallback;
    const float yaw = std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
    // A NaN or infinite component ends up here as a non-finite yaw and is replaced, so callers can
    // store the result without a check of their own.
    return engine::IsFinite(yaw) ? yaw : fallback;
}

// Tests for a shared bit, so the combined slots match both of their hands: All (3) & Left (2) = 2
// is a match, while Right (1) & Left (2) = 0 is not.
bool HasFlag(WeaponFireSlot slot, WeaponFireSlot flag) {
    return (static_cast<int>(slot) & static_cast<int>(flag)) != 0;
}

}  // namespace

// --- queries ------------------------------------------------------------------------------------------

WeaponDescription CharacterMotor::EquippedWeapon() const {
    // The equip state decides what counts as in hand, not the stored description. While equipping
    // and unequipping the weapon is still reported.
    return _weaponEquipState == WeaponEquipState::Unequipped ? WeaponDescription::Default() : _equippedWeapon;
}

BaseGun* CharacterMotor::gunInHand() const {
    // The gun counts as in hand from the grab until it is put away, both swaps included.
    // InputGrabWeapon relies on this to start a reload while the state is still Equipping.
    return _weaponEquipState == WeaponEquipState::Unequipped ? nullptr : _equippedWeapon.Gun();
}

bool CharacterMotor::IsChangingWeapon() const {
    return _weaponEquipState == WeaponEquipState::Equipping ||
           _weaponEquipState == WeaponEquipState::Unequipping;
}

bool CharacterMotor::HasGrenadeInHand() const {
    // Covers the whole grenade sequence: taken out, waiting to be thrown, and the rest of the
    // throw animation after the release. updateGrenade ends the last part, and until then the
    // weapon stays hidden and gun fire is skipped.
    return _isGrenadeTakenOut || _isThrowing || _hasThrown;
}

// A gun aims through its scope only once it is ready in hand.
bool CharacterMotor::isGunScopeReady() const {
    return IsGunReady();
}

bool CharacterMotor::IsAimingGun() const {
    // These body states lower the gun whatever the driver wishes, so they are tested before the
    // wishes.
    if (_isFalling || _isClimbing || _isJumping || _isWeaponBlocked || _isGettingHit ||
        _useSprintingAnimation)
        return false;
    if (!isGunScopeReady()) return false;
    // A weapon loading single bullets still counts as ready, so that case has to be excluded here.
    // The wait for a reload after a pump also keeps the gun down, which avoids a short aim between
    // two loads.
    if (HasGrenadeInHand() || _isLoadingBullet || _isLoadingMagazine || _willReloadAfterPump) return false;
    if (coverAimIsAiming() || _wantsToAim) return true;
    // Outside cover the aim can also be carried over from the cover just left, without a new aim
    // wish.
    return !IsInCover() && _weaponEquipState != WeaponEquipState::Unequipped && _wantsToAimWhenLeavingCover;
}

bool CharacterMotor::IsAimingTool() const {
    return false;  // no tool of the game aims
}

bool CharacterMotor::IsAiming() const {
    // A throw counts as aiming even during a hit reaction; a gun does not.
    return _isThrowing || (!_isGettingHit && (IsAimingGun() || IsAimingTool()));
}

bool CharacterMotor::IsHoldAiming() const {
    return IsHoldFire && !_isLoadingBullet && !_isLoadingMagazine && !_willReloadAfterPump &&
           !HasGrenadeInHand();
}

// Loading single bullets does not make the weapon unready, which lets a shot interrupt that kind
// of reload (see DoGunFire). Loading a magazine and pumping do. Characters other than the player
// must also have finished moving to their cover offset.
bool CharacterMotor::IsWeaponReady() const {
    return _weaponEquipState == WeaponEquipState::Equipped && !_isLoadingMagazine && !_isPumping &&
           (isPlayer() || !IsMovingToCoverOffset());
}

bool CharacterMotor::IsGunReady() const {
    return IsWeaponReady() && !_isGettingHit && _equippedWeapon.Gun() != nullptr;
}

bool CharacterMotor::IsReloading() const {
    // The short delay after a pump counts as reloading too, so callers see one unbroken reload
    // until the gun may fire again.
    return _isPumping || _postPumpDelay > 0.0f || _isLoadingBullet || _isLoadingMagazine;
}

glm::vec3 CharacterMotor::GunOrigin() const {
    if (const BaseGun* gun = gunInHand()) return gun->Origin();
    return GetNode()->Position();
}

glm::vec3 CharacterMotor::AimOrigin() const {
    if (!animator_ || !animator_->IsHuman()) return VirtualHead();
    const engine::Node* node = GetNode();
    glm::vec3 toBody = _bodyTarget - node->Position();
    // Up crossed with the facing gives the right-hand side: facing +Z yields +X. A body target
    // straight above, below or on the character gives a zero vector, which cannot be normalised,
    // so the node's own right is taken.
    glm::vec3 side = glm::cross(kUp, toBody);
    const float length = glm::length(side);
    side = length > 1e-6f && engine::IsFinite(length) ? side / length : node->Right();
    if (_isMirrored) side = -side;
    return CoverAimPosition() + side * (BodyRadius() * 0.75f) + kUp * (CurrentHeight() * 0.75f);
}

game::Grenade* CharacterMotor::PotentialGrenade() const {
    // The copy in the throwing hand comes first because it may stem from an override. Without one
    // the settings' objects serve as the source of the grenade's data, right before left. The
    // result may be null; InputThrowGrenade then uses default values.
    const engine::Handle<engine::Node>& hand = _isGoingToThrowLeft ? _leftGrenade : _rightGrenade;
    if (engine::Node* node = hand.Get()) {
        if (auto* grenade = node->GetComponent<game::Grenade>()) return grenade;
    }
    for (const engine::Handle<engine::Node>* settings : {&Grenade.Right, &Grenade.Left}) {
        if (engine::Node* node = settings->Get()) {
            if (auto* grenade = node->GetComponent<game::Grenade>()) return grenade;
        }
    }
    return nullptr;
}

// The weapon body pose: which upper-body set the animation plays and its variant.
void CharacterMotor::weaponProperties(int& body, int& variant) const {
    // Body 0 with variant 0 is the answer for a grenade in the hands, for no weapon and for kinds
    // the table does not list.
    body = 0;
    variant = 0;
    if (HasGrenadeInHand()) return;
    // Dual wielding wins over the weapon kind and over a shield, and has a single variant.
    if (IsDualWielding) {
        body = 8;
        return;
    }
    // With nothing in hand yet the wanted weapon sets the pose, so the upper body already matches
    // what is about to be grabbed.
    const WeaponDescription& weapon =
        _weaponEquipState != WeaponEquipState::Unequipped ? _equippedWeapon : Weapon;
    const bool shield = static_cast<bool>(weapon.Shield);
    const bool scoping = _wantsToScope;
    // A row of the table by weapon kind: the gun kinds, and the melee kinds that borrow their rows.
    auto gunRow = [&](int type) {
        // Example: a rifle gives body 2, with variant 1 while scoping and 0 otherwise; with a
        // shield it becomes body 3, variant 6, and scoping no longer matters. Launcher, minigun
        // and explosive rows ignore the shield.
        switch (type) {
            case 0:  // pistol
                body = shield ? 3 : 1;
                variant = shield ? 1 : 0;
                break;
            case 1:  // rifle
                body = shield ? 3 : 2;
                variant = shield ? 6 : (scoping ? 1 : 0);
                break;
            case 2:  // shotgun
                body = shield ? 3 : 2;
                variant = shield ? 1 : 2;
                break;
            case 3:  // sniper
                body = shield ? 3 : 2;
                variant = shield ? 1 : (scoping ? 1 : 0);
                break;
            case 4:  // launcher
                body = 6;
                variant = 3;
                break;
            case 5:  // minigun
                body = 7;
                variant = 4;
                break;
            case 8:  // explosive
                body = 1;
                variant = 0;
                break;
            default:
                break;
        }
    };
    const BaseGun* gun = weapon.Gun();
    const BaseMelee* melee = weapon.RightMelee() ? weapon.RightMelee() : weapon.LeftMelee();
    // A weapon that has both a gun and a melee part poses as the gun only while it is aimed; the
    // rest of the time the melee row applies.
    if (gun && (!melee || IsAimingGun())) {
        gunRow(static_cast<int>(gun->Type));
        return;
    }
    if (!melee) return;
    // Kinds 0, 2 and 4 share the gun rows of the same number, so a change to one of those rows
    // changes the melee pose as well.
    switch (static_cast<int>(melee->Type)) {
        case 0:
        case 2:
        case 4:
            gunRow(static_cast<int>(melee->Type));
            break;
        case 1:
        case 3:
            body = shield ? 3 : 2;
            variant = shield ? 1 : 0;
            break;
        case 6:  // fist
            body = 4;
            break;
        case 7:  // machete
            body = 5;
            break;
        default:
            break;
    }
}

int CharacterMotor::weaponBodyValue() const {
    // Body and variant come from the same table run, so the two getters agree as long as the
    // weapon state does not change between the calls.
    int body = 0;
    int variant = 0;
    weaponProperties(body, variant);
    return body;
}

int CharacterMotor::weaponGunVariant() const {
    int body = 0;
    int variant = 0;
    weaponProperties(body, variant);
    return variant;
}

// --- the equip cycle and fire permission --------------------------------------------------------------

void CharacterMotor::showWeapon(const WeaponDescription& weapon, bool visible) {
    // The shield is left out on purpose of this loop's item list: InputFinishEquip and
    // InputUnequip switch it themselves. SetActive is called only on a real change.
    for (const engine::Handle<engine::Node>* item : {&weapon.RightItem, &weapon.LeftItem}) {
        engine::Node* node = item->Get();
        if (node && node->ActiveSelf() != visible) node->SetActive(visible);
    }
}

void CharacterMotor::updateWeapons() {
    // A swap runs in two halves. From Equipped the unequip trigger starts, and InputUnequip brings
    // the state to Unequipped. A later update then finds the wanted weapon different from the
    // empty hand and starts the equip trigger, followed by InputGrabWeapon and InputFinishEquip.
    // Listeners hear OnWeaponChangeStart for each half. If no weapon is wanted, the first half is
    // all there is.
    const bool grenade = HasGrenadeInHand();

    // 1. A change of the wanted weapon starts the animated swap.
    if ((_weaponEquipState == WeaponEquipState::Unequipped ||
         _weaponEquipState == WeaponEquipState::Equipped) &&
        _isGrounded && !_isGettingHit && !grenade) {
        const WeaponDescription& wanted = IsEquipped ? Weapon : WeaponDescription::Default();
        const WeaponDescription& inHand = _weaponEquipState == WeaponEquipState::Unequipped
                                              ? WeaponDescription::Default()
                                              : _equippedWeapon;
        // Both sides are the default description when nothing is wanted and nothing is held, so an
        // unarmed character starts no swap.
        if (!wanted.IsTheSame(inHand)) {
            bool started = false;
            if (_weaponEquipState == WeaponEquipState::Equipped) {
                _isMirrored = false;
                // A null weapon has nothing to put away, so it skips the Unequipping state and is
                // Unequipped at once.
                _weaponEquipState =
                    _equippedWeapon.IsNull() ? WeaponEquipState::Unequipped : WeaponEquipState::Unequipping;
                // Strike triggers still pending are cleared, otherwise the animator could play a
                // strike in the middle of the swap.
                resetTrigger(ParamHit);
                resetTrigger(ParamComboHit);
                setTrigger(ParamUnequip);
                // Both guns stop firing before they leave the hand; once the state changes to
                // Unequipped, gunInHand no longer reaches them.
                for (BaseGun* gun : {_equippedWeapon.Gun(), _equippedWeapon.LeftGun()}) {
                    if (gun) gun->CancelFire();
                }
                started = true;
            } else if (!_isUnequippedButGoingToGrab) {
                _isMirrored = false;
                _equippedWeapon = WeaponDescription::Default();
                // The weapon is fixed here and picked up by InputGrabWeapon. If the driver wishes
                // for another one meanwhile, this one is still grabbed first, and the difference
                // starts a new swap once the state is Equipped.
                _equippingWeapon = wanted;
                // The state stays Unequipped until the grab, so without this flag the equip
                // trigger and the listeners would fire again on every update in between.
                _isUnequippedButGoingToGrab = true;
                resetTrigger(ParamHit);
                resetTrigger(ParamComboHit);
                setTrigger(ParamEquip);
                started = true;
            }
            if (started) {
                for (ICharacterWeaponChangeListener* listener : _weaponChangeListeners)
                    listener->OnWeaponChangeStart();
                WeaponChangeStarted.Invoke();
            }
        }
    }

    // 2. The weapon in hand shows while equipped, and hides while a grenade is in the hands.
    if (grenade)
        showWeapon(_equippedWeapon, false);
    else if (_weaponEquipState == WeaponEquipState::Equipped)
        showWeapon(_equippedWeapon, true);

    // 3. Each gun held learns whether it may fire this frame.
    const bool inHand = _weaponEquipState != WeaponEquipState::Unequipped;
    // Guns of the secondary weapon get their permission whatever the equip state is; those of the
    // main weapon drop out while nothing is in hand.
    BaseGun* guns[4] = {inHand ? _equippedWeapon.Gun() : nullptr,
                        inHand ? _equippedWeapon.LeftGun() : nullptr, SecondaryWeapon.Gun(),
                        SecondaryWeapon.LeftGun()};
    for (BaseGun* gun : guns) {
        if (gun) AllowGunFire(gun, _aimTarget);
    }

    // 4. Melee weapons in hand know their holder.
    if (inHand) {
        for (BaseMelee* melee : {_equippedWeapon.RightMelee(), _equippedWeapon.LeftMelee()}) {
            if (melee) melee->Character = this;
        }
    }
}

// Renews the gun's holder, its movement error and its fire permission. updateWeapons calls it on
// every update, since the error and the zoom factor are given for one frame.
void CharacterMotor::AllowGunFire(BaseGun* gun, glm::vec3 aimTarget) {
    gun->Character = this;
    gun->RefreshData();
    // The gaits are tested from fast to slow because IsMoving is also true for running and
    // sprinting. With the default settings and a unit direction, magnitude 2 adds 6, magnitude 1
    // adds 4 and magnitude 0.5 adds 2.5.
    float error = 0.0f;
    if (_currentMovement.IsSprinting())
        error = AimSettings.SprintError;
    else if (_currentMovement.IsRunning())
        error = AimSettings.RunError;
    else if (_currentMovement.IsMoving())
        error = AimSettings.WalkError;
    gun->AddErrorThisFrame(error);
    // The factor is set back to 1 as soon as aim or zoom ends.
    gun->SetBaseErrorMultiplierThisFrame(IsAimingGun() && _wantsToZoom ? ZoomErrorMultiplier : 1.0f);

    bool facing = false;
    if (const engine::Node* aim = gun->Aim.Get()) {
        const glm::vec3 toTarget = aimTarget - aim->Position();
        const float length = glm::length(toTarget);
        // A dot product above 0.5 means the barrel points within 60 degrees of the target. A
        // target right at the aim node has no direction and counts as not faced, which also avoids
        // a division by zero.
        facing = length > 1e-6f && glm::dot(aim->Forward(), toTarget / length) > 0.5f;
    } else {
        // Without an aim node there is no barrel direction to check; explosives pass, other kinds
        // may not fire.
        facing = gun->Type == WeaponType::Explosive;
    }
    // The arm weight matters only where the IK raises the arms. With the IK off or a non-human
    // animator that condition is dropped, so the gun does not wait for it.
    const bool ikOff = !IK.Enabled || !animator_ || !animator_->IsHuman();
    // In cover the character must have reached the aiming step first. With the usual raise of 10
    // per second, an arm weight above 0.9 is reached a little over 0.09 seconds after the aim
    // starts.
    gun->Allow(IsGunReady() && !_isFalling && (!IsInCover() || coverAimIsAiming()) && facing &&
               (ikOff || _armAimIntensity > 0.9f));
}

void CharacterMotor::SetEquipWeapon(const WeaponDescription& weapon) {
    // Firing stops before the wish changes. The rest only records the wanted weapon; the visible
    // swap is started by updateWeapons once the character is grounded, not being hit and without a
    // grenade.
    if (actor_) actor_->CancelFire();
    Weapon = weapon;
    IsEquipped = true;
    if (BaseGun* gun = Weapon.Gun()) gun->Init();
}

void CharacterMotor::InputTakeWeapon(int slot) {
    CharacterInventory* inventory = actor_ ? actor_->Inventory.Get() : nullptr;
    if (!inventory || !inventory->WeaponDic.contains(slot)) return;
    const WeaponDescription& weapon = inventory->WeaponDic.at(slot);
    // The item objects are compared, so asking again for the weapon already wanted neither cancels
    // the fire nor starts a swap.
    if (weapon.RightItem.Get() == Weapon.RightItem.Get()) return;
    CancelAndPreventGetHit(0.3f, true);
    SetEquipWeapon(weapon);
}

void CharacterMotor::InputGrabWeapon() {
    // Accepts the grab only from Unequipped, so a repeated call during the equip animation changes
    // nothing.
    if (_weaponEquipState != WeaponEquipState::Unequipped) return;
    _equippedWeapon = _equippingWeapon;
    _weaponEquipState = WeaponEquipState::Equipping;
    _isUnequippedButGoingToGrab = false;
    // For this time updateArmAimWeight keeps the arms down, even if the state has already reached
    // Equipped.
    _weaponGrabTimer = 0.35f;
    showWeapon(_equippedWeapon, true);
    if (BaseGun* gun = _equippedWeapon.Gun()) {
        gun->CancelFire();
        // An empty gun starts its reload as soon as it is grabbed. This works because the state
        // was set above: InputReload looks the gun up through gunInHand, which returns null while
        // Unequipped.
        if (gun->LoadedBulletsLeft() <= 0) InputReload();
    }
}

void CharacterMotor::InputFinishEquip() {
    if (_weaponEquipState != WeaponEquipState::Equipping) return;
    _weaponEquipState = WeaponEquipState::Equipped;
    // The shield appears when the equip animation is done, later than the weapon's items, which
    // showed at the grab.
    if (engine::Node* shield = _equippedWeapon.Shield.Get()) shield->SetActive(true);
    if (BaseGun* gun = _equippedWeapon.Gun()) gun->LoadBuff();
    for (ICharacterWeaponChangeListener* listener : _weaponChangeListeners) listener->OnWeaponChange();
    WeaponChanged.Invoke();
}

// Putting a weapon away leaves its buffs as they are: they stay with the character's battle.
void CharacterMotor::InputUnequip() {
    if (_weaponEquipState != WeaponEquipState::Unequipping) return;
    _weaponEquipState = WeaponEquipState::Unequipped;
    // Weapon and shield are hidden before the description is reset, since the handles to them are
    // lost with it.
    showWeapon(_equippedWeapon, false);
    if (engine::Node* shield = _equippedWeapon.Shield.Get()) shield->SetActive(false);
    _equippedWeapon = WeaponDescription::Default();
}

// --- arm aim, aim and fire ------------------------------------------------------------------------------

void CharacterMotor::updateArmAimWeight(float dt) {
    // Sets how far the IK lifts the arms, from 0 to 1. The target follows a fixed priority:
    // reloading, then a cover offset, then a weapon change, then the aim. The weight then moves
    // towards that target.
    const bool inCoverOffset = IsInCover() && IsInCoverOffset();
    if (_isGettingHit) {
        // A hit drops the arms at once instead of easing them down.
        _armAimIntensity = 0.0f;
    } else {
        float target = 0.0f;
        // Besides the two swap states this covers the hold time after the grab and the gap in
        // which a weapon is wanted but not yet in hand.
        const bool changing =
            _weaponEquipState == WeaponEquipState::Unequipping ||
            _weaponEquipState == WeaponEquipState::Equipping ||
            (_weaponEquipState == WeaponEquipState::Equipped && _weaponGrabTimer > 0.0f) ||
            (_weaponEquipState == WeaponEquipState::Unequipped && IsEquipped && !Weapon.IsNull());
        if (_isLoadingBullet || _isLoadingMagazine) {
            target = 0.0f;
        } else if (inCoverOffset) {
            target = 1.0f;
        } else if (changing) {
            target = 0.0f;
        } else if ((_wasAimingGun && IsAimingGun()) || IsHoldAiming()) {
            const BaseGun* gun = gunInHand();
            // On the way to a cover offset the arms wait until the offset animation allows the
            // aim, unless the character has already been aiming for some time.
            const bool offsetNotYet =
                IsMovingToCoverOffset() && !coverOffsetLetsAimYet() && CurrentAimDuration <= 0.0f;
            // A sprint keeps the arms in its animation unless the gun is marked for IK while
            // sprinting.
            const bool sprintingArms = IsMoving() && _useSprintingAnimation && gun && !gun->IsSprintIK;
            target = offsetNotYet || sprintingArms ? 0.0f : 1.0f;
        }
        if (_dontChangeArmAimingJustYet) {
            // After a cover offset with a gun, a target above the last recorded one is refused for
            // this update, and the record itself stays as it was.
            if (target > _lastArmAimTargetIntensity) target = 0.0f;
        } else {
            _lastArmAimTargetIntensity = target;
        }
        // A shot wished outside cover raises the arms at once, so AllowGunFire does not hold it
        // back. Otherwise the weight moves by 10 per second: a full raise takes 0.1 seconds, or
        // about six frames at 60 per second.
        if (target > _armAimIntensity && _wantsToFire && !IsInCover() && !Weapon.IsNull() && IsEquipped)
            _armAimIntensity = target;
        else
            _armAimIntensity = Mathf::MoveTowards(_armAimIntensity, target, 10.0f * dt);
    }
    // A gun held at a cover offset keeps the arms up while the offset animation settles.
    if (gunInHand() && inCoverOffset) {
        // This comes last and so replaces the weight computed above. The flag it leaves is read by
        // the next update.
        _dontChangeArmAimingJustYet = true;
        _armAimIntensity = 1.0f;
        _lastArmAimTargetIntensity = 1.0f;
    } else {
        _dontChangeArmAimingJustYet = false;
    }
}

void CharacterMotor::updateAim() {
    // Passes the zoom wish on to the cover aim, but only while the gun is ready and the character
    // is not climbing.
    coverAimUpdate((_wantsToAim || IsAimingTool()) && !_isClimbing && isGunScopeReady());
}

void CharacterMotor::updateFire() {
    // 1.
    if (_isClimbing || HasGrenadeInHand()) return;
    // 2.
    if (!_wantsToAim || (!IsGunReady() && !isGunScopeReady())) {
        // Without an aim wish or a ready gun the cover aim is left and the fire wish dropped, so
        // an old wish cannot fire once the gun becomes ready.
        coverAimLeave();
        _wantsToFire = false;
        return;
    }
    // 3.
    if (IsGunReady()) {
        // Having bullets is not enough: a blocked weapon, a running pump or the delay after it
        // holds the shot back, while empty guns may still ask for their reload below.
        const bool canFire = !_isWeaponBlocked && !_isPumping && _postPumpDelay <= 0.0f;
        // The order matters: the loop below lets the first two entries, the guns of the main
        // weapon, reload on their own. The secondary guns at the end do not.
        BaseGun* chosen[4] = {
            HasFlag(_fireSlot, WeaponFireSlot::Right) ? _equippedWeapon.Gun() : nullptr,
            HasFlag(_fireSlot, WeaponFireSlot::Left) ? _equippedWeapon.LeftGun() : nullptr,
            HasFlag(_fireSlot, WeaponFireSlot::SecondaryRight) ? SecondaryWeapon.Gun() : nullptr,
            HasFlag(_fireSlot, WeaponFireSlot::SecondaryLeft) ? SecondaryWeapon.LeftGun() : nullptr};
        bool hasBullets = false;
        for (int i = 0; i < 4; ++i) {
            BaseGun* gun = chosen[i];
            if (!gun) continue;
            // One loaded gun among those chosen is enough to go on; empty ones are skipped again
            // when the shots are made.
            if (gun->LoadedBulletsLeft() > 0)
                hasBullets = true;
            else if (i < 2 && gun->AutoReload)
                InputReload();
        }
        // 4.
        if (hasBullets && canFire) {
            if (!_wantsToFire) {
                // Loaded but without a fire wish, the aim just follows the current angle.
                coverAimWait(_horizontalAngle);
            } else {
                for (BaseGun* gun : chosen) {
                    if (gun && gun->LoadedBulletsLeft() > 0) DoGunFire(gun);
                }
            }
        }
        // The wish lasts for one update, so a driver that wants continuous fire has to call
        // InputFire again for each one.
        _wantsToFire = false;
    }
}

void CharacterMotor::DoGunFire(BaseGun* gun) {
    // A shot breaks off the loading of single bullets. Only the trigger is set here; the loading
    // flag is cleared when the load ends or is cancelled.
    if (_isLoadingBullet) setTrigger(ParamInterruptLoad);
    coverAimSetAngle(_horizontalAngle);
    // The condition is set or removed for every shot, so one left from an earlier
    // InputFireOnCondition does not apply to a plain shot.
    if (_hasFireCondition)
        gun->SetFireCondition(_fireConditionSide);
    else
        gun->CancelFireCondition();
    if (!IsInCover()) {
        coverAimFree(_horizontalAngle);
        gun->TryFireNow();
    } else if (!gun->HasJustFired() && !gun->IsAllowed()) {
        // In cover the gun is usually not yet allowed, because the character has to step into the
        // aim. The shot is queued and the aim started; AllowGunFire gives permission once the
        // aiming step is reached.
        gun->FireWhenReady();
        coverAimEnterToFire();
    } else {
        gun->TryFireNow();
    }
}

BaseMelee* CharacterMotor::meleeInHand() const {
    // Stricter than gunInHand: a melee weapon counts only when fully equipped, not during a swap.
    // The right hand comes before the left.
    if (_weaponEquipState != WeaponEquipState::Equipped) return nullptr;
    BaseMelee* melee = _equippedWeapon.RightMelee();
    return melee ? melee : _equippedWeapon.LeftMelee();
}

bool CharacterMotor::IsMeleeReady() const {
    // A running strike must end before the next one, and the weapon itself has the last word
    // through Request.
    if (!IsAlive || _isGettingHit || IsMeleeStriking()) return false;
    BaseMelee* melee = meleeInHand();
    return melee && melee->Request();
}

void CharacterMotor::endMeleeStrike() {
    if (!IsMeleeStriking()) return;
    // The weapon may have been destroyed during the strike, in which case there is nothing to
    // close. The motor's own strike state is reset either way, so a new strike stays possible.
    if (BaseMelee* melee = _strikeMelee.Get()) {
        melee->EndScan();
        melee->End();
    }
    _strikeMelee.Reset();
    _meleeStrikeTime = -1.0f;
    _meleeStrikeStep = 0;
}

void CharacterMotor::updateMelee() {
    const bool wanted = _wantsToMelee;
    // The wish is taken once per update, even if no strike can start now; it is not saved for
    // later.
    _wantsToMelee = false;
    BaseMelee* held = meleeInHand();

    // A running strike goes on by the motor's clock; each step is taken once and in order, even when a
    // long frame passes several of them.
    if (IsMeleeStriking()) {
        BaseMelee* melee = _strikeMelee.Get();
        // The strike belongs to the weapon it began with. Losing or swapping that weapon, being
        // hit or dying ends it early through endMeleeStrike, which also closes its scan.
        if (!melee || melee != held || _isGettingHit || !IsAlive) {
            endMeleeStrike();
        } else {
            // Negative frame times are ignored, so the strike's clock cannot run backwards.
            _meleeStrikeTime += std::max(0.0f, engine::Time::DeltaTime());
            // Progress as a share of the strike's length: 0 at the start, 1 at the end. The step
            // thresholds below use the same scale.
            const float t = _meleeStrikeTime / MeleeStrikeSeconds;
            if (_meleeStrikeStep < 1 && t >= MeleeScanOpenAt) {
                _meleeStrikeStep = 1;
                melee->BeginScan();
            }
            if (_meleeStrikeStep < 2 && t >= MeleeMomentAt) {
                _meleeStrikeStep = 2;
                melee->Moment();
            }
            if (_meleeStrikeStep < 3 && t >= MeleeScanCloseAt) {
                _meleeStrikeStep = 3;
                melee->EndScan();
            }
            if (t >= 1.0f) {
                melee->End();
                _strikeMelee.Reset();
                _meleeStrikeTime = -1.0f;
                _meleeStrikeStep = 0;
            }
        }
    }

    // A new strike when wished and granted by the weapon.
    if (wanted && !IsMeleeStriking() && held && IsAlive && !_isGettingHit && held->Request()) {
        // The running strike was handled first, so one that finished in this update can be
        // followed by a new one without losing a frame. The holder is set before Begin so that the
        // weapon knows it from the start.
        held->Character = this;
        held->Begin();
        _strikeMelee = held;
        _meleeStrikeTime = 0.0f;
        _meleeStrikeStep = 0;
        setTrigger(ParamHit);
    }
}

void CharacterMotor::updateUse() {
    // A wish held over consecutive frames is one press: the tool is used once when the press starts, and
    // continuously in every frame of it (a flashlight shines only in those frames).
    const bool wanted = _wantsToUseTool;
    // Cleared on every update: the driver has to repeat the wish to keep the tool going.
    _wantsToUseTool = false;
    game::Tool* tool = _weaponEquipState == WeaponEquipState::Equipped ? _equippedWeapon.Tool() : nullptr;
    if (!wanted || !tool || !IsAlive) {
        // A gap in the wishes ends the press, so the next wish counts as a new one and calls Use
        // again.
        _isUsingTool = false;
        return;
    }
    if (!_isUsingTool) {
        _isUsingTool = true;
        tool->Use(this, false);
        for (ICharacterToolListener* listener : _toolListeners) listener->OnToolUsed();
        UsedTool.Invoke();
    }
    // Runs in the first frame of a press too, right after Use.
    tool->ContinuousUse(this, false);
}

void CharacterMotor::InputFire(WeaponFireSlot slot) {
    // With empty hands the wanted weapon decides, so a fire wish given before the grab is already
    // treated as one for a gun.
    const bool gun = _weaponEquipState != WeaponEquipState::Unequipped
                         ? _equippedWeapon.Gun() != nullptr
                         : (IsEquipped && Weapon.Gun() != nullptr);
    if (gun) {
        _fireSlot = slot;
        // Plain fire clears the condition, which is why InputFireOnCondition sets its own after
        // calling this.
        _hasFireCondition = false;
        _wantsToFire = true;
        // Firing implies aiming: updateFire drops the fire wish when no aim is wanted.
        _wantsToAim = true;
        return;
    }
    // Without a gun the same input strikes with a melee weapon or else uses the tool. Both of
    // those ignore the wish unless the weapon is fully equipped.
    if (_equippedWeapon.HasMelee() || _equippedWeapon.LeftMelee())
        InputMelee();
    else
        InputUseTool();
}

void CharacterMotor::InputFireOnCondition(int side, WeaponFireSlot slot) {
    // The call must come first because InputFire resets the condition flag.
    InputFire(slot);
    _fireConditionSide = side;
    _hasFireCondition = true;
}

void CharacterMotor::InputCanceFire() {
    // Takes back the shot and its condition but leaves the aim wish, so the character may go on
    // aiming.
    _wantsToFire = false;
    _hasFireCondition = false;
}

void CharacterMotor::InputMelee() {
    if (_weaponEquipState != WeaponEquipState::Equipped || _isGettingHit) return;
    _wantsToMelee = true;
}

void CharacterMotor::InputUseTool() {
    if (_weaponEquipState != WeaponEquipState::Equipped || !_equippedWeapon.Tool()) return;
    _wantsToUseTool = true;
}

void CharacterMotor::InputRoll(float angle) {
    if (!engine::IsFinite(angle)) return;
    // A roll does not restart or interrupt another roll, a custom action or a hit reaction.
    if (_isRolling || _isIntendingToRoll || _isPerformingCustomAction || _isGettingHit) return;
    if (_weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.IsHeavy) return;
    if (IsInCover()) {
        // A roll towards the cover's front is refused, since the wall is there. In other
        // directions tall cover is left first, while low cover is kept at this point.
        if (rollPointsIntoCover(angle)) return;
        if (IsInTallCover()) leaveTallCoverToRoll();
    }
    // Only the intent and the angle are stored here; the roll itself does not start in this call.
    _isIntendingToRoll = true;
    _rollAngle = angle;
}

void CharacterMotor::SetGunTargetRandomPos(glm::vec3 target, float randomFactor) {
    if (!engine::IsFinite(target) || !engine::IsFinite(randomFactor)) return;
    const bool inHand = _weaponEquipState != WeaponEquipState::Unequipped;
    // The first gun found gets the shot direction and the method returns, so the main weapon comes
    // before the secondary and the right gun before the left.
    for (BaseGun* gun :
         {inHand ? _equippedWeapon.Gun() : nullptr, inHand ? _equippedWeapon.LeftGun() : nullptr,
          SecondaryWeapon.Gun(), SecondaryWeapon.LeftGun()}) {
        if (!gun) continue;
        // The target is moved by a random point inside a sphere with the factor as radius: 0.5
        // shifts it by up to half a unit, 0 leaves it exact.
        gun->SetupRaycastThisFrame(gun->Origin(), target + engine::Random::InsideUnitSphere() * randomFactor);
        return;
    }
}

void CharacterMotor::KeepAiming() {
    _keepZoomingAndPotentiallyReloading = true;
}

// --- gun feedback ---------------------------------------------------------------------------------------

void CharacterMotor::NotifyStartGunFire(BaseGun* gun) {
    for (ICharacterGunListener* listener : _gunListeners) listener->OnStartGunFire();
    FireStarted.Invoke();
    setTrigger(ParamIsFiring);
    if (gun) setFloat(ParamShootType, static_cast<float>(static_cast<int>(gun->ShootType)));
    // A new streak during the fire animation plays it again from its start.
    if (gunLayer >= 0 && _params && animator_) {
        // The whole part of the normalised time counts finished loops, so the fraction is the
        // position within the current one: 2.35 means 0.35 and restarts the animation. In the
        // first tenth it is left alone, because it has only just begun.
        const engine::AnimatorStateInfo state = animator_->GetCurrentAnimatorStateInfo(gunLayer);
        if (state.shortNameHash == _params->fireState &&
            state.normalizedTime - std::floor(state.normalizedTime) > 0.1f)
            animator_->CrossFadeInFixedTime("Fire", 0.05f, gunLayer, 0.0f);
    }
    // Set after the listeners were called, so they still see the earlier value. NotifyStopGunFire
    // does the opposite and clears it before its listeners run.
    IsFiring = true;
}

void CharacterMotor::NotifyStopGunFire(BaseGun* gun) {
    IsFiring = false;
    for (ICharacterGunListener* listener : _gunListeners) listener->OnStopGunFire();
    FireStopped.Invoke();
    resetTrigger(ParamIsFiring);
    if (!gun) return;
    const WeaponDescription& active = _weaponEquipState != WeaponEquipState::Unequipped
                                          ? _equippedWeapon
                                          : (IsEquipped ? Weapon : WeaponDescription::Default());
    // Guns of the secondary weapon do not start a reload from here, because InputReload works on
    // the main gun in hand.
    const bool ours = gun == active.Gun() || gun == active.LeftGun();
    if (ours && gun->AutoReload && gun->LoadedBulletsLeft() <= 0) InputReload();
}

void CharacterMotor::InputRecoil(float vertical, float horizontal) {
    if (!engine::IsFinite(vertical) || !engine::IsFinite(horizontal)) return;
    // Recoil adds up over shots but stays within 30 degrees either way: 28 plus 5 gives 30.
    // Non-finite values were refused above, as one of them would spoil the sum for good.
    _verticalRecoil = std::clamp(_verticalRecoil + vertical, -30.0f, 30.0f);
    _horizontalRecoil = std::clamp(_horizontalRecoil + horizontal, -30.0f, 30.0f);
}

void CharacterMotor::OnEject() {
    if (BaseGun* gun = gunInHand()) gun->NotifyEject();
}

void CharacterMotor::OnRechamber() {
    if (BaseGun* gun = gunInHand()) gun->NotifyRechamber();
}

void CharacterMotor::NotifyZoom() {
    for (ICharacterZoomListener* listener : _zoomListeners) listener->OnZoom();
    Zoomed.Invoke();
}

void CharacterMotor::NotifyUnzoom() {
    for (ICharacterZoomListener* listener : _zoomListeners) listener->OnUnzoom();
    Unzoomed.Invoke();
}

void CharacterMotor::NotifyScope() {
    for (ICharacterZoomListener* listener : _zoomListeners) listener->OnScope();
    Scoped.Invoke();
}

void CharacterMotor::NotifyUnscope() {
    for (ICharacterZoomListener* listener : _zoomListeners) listener->OnUnscope();
    Unscoped.Invoke();
}

// --- reloads --------------------------------------------------------------------------------------------

void CharacterMotor::InputReload() {
    // 1.
    if (_isPumping || _postPumpDelay > 0.0f || _isLoadingBullet || _isLoadingMagazine) return;
    BaseGun* gun = gunInHand();
    if (!gun) return;
    // 2.
    if (_willPerformPump) {
        // A pump is already due. The reload is remembered instead of started, and InputEndPump
        // takes it up when the pump is done.
        _willReloadAfterPump = true;
        return;
    }
    // 3.
    if (!gun->CanLoad()) {
        // An empty gun that cannot load leaves the player without a shot, so a loaded weapon from
        // the inventory is taken. Other characters keep what they have.
        if (gun->Empty() && isPlayer()) switchToLoadedWeapon();
        return;
    }
    // 4.
    _willPerformPump = false;
    const EffectInfluenceData* buffs = GameWorld::CurrentInfluences().BuffProperty.get();
    // With this buff the magazine is filled in the same call, without animation or loading flags,
    // and paid for with health.
    if (isPlayer() && buffs && buffs->InstantReloading) {
        ReloadStarted.Invoke();
        gun->LoadMagazine();
        // The cost is a share of the current health, rounded down: a product of 7.8 costs 7, and
        // one below 1 costs nothing, so no empty hit is dealt.
        const float loss = std::floor(actor_->Health() * StaticDatas::InstantReloadingHPLostFactor);
        CharacterHealth* health = actor_->CharacterHealth();
        if (health && loss >= 1.0f) {
            Hit hit;
            hit.Damage = loss;
            health->Deal(hit);
        }
        return;
    }
    ReloadStarted.Invoke();
    // Magazines are filled in one animation; otherwise bullets are loaded one after another, with
    // InputEndBulletLoad starting the next.
    if (gun->ReloadWithMagazines)
        LoadMagazine();
    else
        loadBullet();
}

void CharacterMotor::switchToLoadedWeapon() {
    CharacterInventory* inventory = actor_ ? actor_->Inventory.Get() : nullptr;
    if (!inventory) return;
    for (const auto& [slot, weapon] : inventory->WeaponDic) {
        // Skips empty slots and the weapon just found empty. The first loaded gun in the map's
        // order is taken, and if there is none the weapon stays as it is.
        if (weapon.IsNull() || weapon.IsTheSame(_equippedWeapon)) continue;
        const BaseGun* gun = weapon.Gun();
        if (!gun || gun->LoadedBulletsLeft() <= 0) continue;
        if (AudioController* audio = AudioController::Instance())
            audio->SoundPlay(Texts::SoundPathOptionsSelect, 1.0f, 1);
        inventory->CurrentSlotId = slot;
        const WeaponDescription next = weapon;  // SetEquipWeapon may change the map
        SetEquipWeapon(next);
        return;
    }
}

void CharacterMotor::LoadMagazine() {
    // The flag blocks firing, pumping and further reloads from now on. The bullets are added
    // later, in InputEndMagazineLoad, so a cancelled load adds none.
    _isLoadingMagazine = true;
    setTrigger(ParamLoadMagazine);
    if (BaseGun* gun = gunInHand()) gun->NotifyMagazineLoadStart();
}

void CharacterMotor::loadBullet() {
    _isLoadingBullet = true;
    bool replay = false;
    if (gunLayer >= 0 && animator_ && _params) {
        // When bullets are loaded in a row, the state may still be playing from the one before. It
        // is then faded back to its start directly; otherwise the trigger leads into it.
        replay = animator_->GetCurrentAnimatorStateInfo(gunLayer).shortNameHash == _params->loadBulletState;
    }
    if (replay)
        animator_->CrossFadeInFixedTime("Load Bullet", 0.05f, gunLayer, 0.0f);
    else
        setTrigger(ParamLoadBullet);
    if (BaseGun* gun = gunInHand()) gun->NotifyBulletLoadStart();
}

void CharacterMotor::InputPump(float delay) {
    if (!engine::IsFinite(delay)) return;
    // Refused while loading, so the load-end methods must clear their flag before they ask for a
    // pump.
    if (_isPumping || _postPumpDelay > 0.0f || _isLoadingBullet || _isLoadingMagazine || !gunInHand()) return;
    if (delay <= Mathf::Epsilon) {
        performPump();
    } else {
        // A delayed pump is only marked as due. Until it runs, InputReload sees the mark and puts
        // its reload after the pump.
        _pumpWait = delay;
        _willPerformPump = true;
    }
}

void CharacterMotor::performPump() {
    _isPumping = true;
    // Clears the mark of a delayed pump, so a reload asked for from now on is no longer postponed
    // because of it.
    _willPerformPump = false;
    setTrigger(ParamPump);
    if (BaseGun* gun = gunInHand()) gun->NotifyPumpStart();
}

void CharacterMotor::InputEndMagazineLoad() {
    if (!_isLoadingMagazine) return;
    // Cleared before the gun is looked at: the flag must not stay set if the gun is gone, and
    // InputPump would refuse the final pump while it is set.
    _isLoadingMagazine = false;
    BaseGun* gun = gunInHand();
    if (!gun) return;
    if (gun->LoadMagazine()) FullyLoaded.Invoke();
    gun->NotifyMagazineLoadEnd();
    if (gun->PumpAfterFinalLoad) InputPump(0.0f);
}

void CharacterMotor::InputEndBulletLoad() {
    if (!_isLoadingBullet) return;
    _isLoadingBullet = false;
    BaseGun* gun = gunInHand();
    // A load that adds nothing ends the chain here, without events and without a next bullet.
    if (!gun || !gun->LoadBullet()) return;
    BulletLoaded.Invoke();
    // The chain runs until the gun is full. If each load adds one, a gun with 3 of 5 bullets goes
    // to 4, starts another load, reaches 5 and then reports FullyLoaded.
    if (!gun->IsFullyLoaded()) {
        if (!gun->PumpAfterBulletLoad) {
            loadBullet();
        } else {
            // With a pump between bullets the chain pauses: the flag set here tells InputEndPump
            // to load the next one.
            _willReloadAfterPump = true;
            InputPump(0.0f);
        }
    } else {
        FullyLoaded.Invoke();
        if (gun->PumpAfterFinalLoad) InputPump(0.0f);
    }
}

void CharacterMotor::InputEndPump() {
    if (!_isPumping) return;
    _isPumping = false;
    // Both the pump flag and the delay are cleared before the choice below, because InputReload
    // returns at once while either is active.
    _postPumpDelay = 0.0f;
    Pumped.Invoke();
    BaseGun* gun = gunInHand();
    if (gun) gun->NotifyPump();
    // Three ways on: the bullet chain continues, a plain pump ends with a short delay before the
    // next shot, or a reload postponed during the pump starts now.
    if (gun && !gun->IsFullyLoaded() && !gun->ReloadWithMagazines && gun->PumpAfterBulletLoad &&
        _willReloadAfterPump) {
        _willReloadAfterPump = false;
        loadBullet();
    } else if (!_willReloadAfterPump) {
        // Keeps updateFire from shooting and InputReload from starting for 0.2 seconds after a
        // pump that nothing follows.
        _postPumpDelay = 0.2f;
    } else {
        // Cleared before the call, so the remembered reload is started once and does not follow
        // the next pump again.
        _willReloadAfterPump = false;
        InputReload();
    }
}

void CharacterMotor::InputCancelBulletLoad() {
    // The bullet in progress is not added. Clearing the flag also makes a late InputEndBulletLoad
    // do nothing.
    _isLoadingBullet = false;
}

void CharacterMotor::InputCancelMagazineLoad() {
    if (!_isLoadingMagazine) return;
    _isLoadingMagazine = false;
    // The gun was told of the start in LoadMagazine, so it is told of the end as well, although
    // nothing was loaded.
    if (BaseGun* gun = gunInHand()) gun->NotifyMagazineLoadEnd();
}

void CharacterMotor::SetReloadTime(float time) {
    if (engine::IsFinite(time)) _reloadTime = time;
}

void CharacterMotor::SetReloadEndTime(float end) {
    if (engine::IsFinite(end)) _reloadEndTime = end;
}

// A reload state that never reaches its end would leave the gun loading for good: each is reported once
// per controller, naming it, when a motor first plays the controller (the behaviour already plays it with
// an end of 1).
void CharacterMotor::reportReloadStates() {
    const engine::AnimatorController* controller = animator_ ? animator_->Controller() : nullptr;
    if (!controller) return;
    for (const engine::AnimatorLayerDef& layer : controller->Layers()) {
        for (const engine::AnimatorStateDef& state : layer.states) {
            for (const auto& behaviour : state.behaviours) {
                // States carry behaviours of several kinds; the cast picks the reload ones and
                // yields null for the others.
                const auto* reload = dynamic_cast<const ReloadAnimation*>(behaviour.get());
                if (!reload || !reload->HadInvalidEnd()) continue;
                ReloadAnimation::ReportInvalidEnd(controller->Path(), layer.name + "." + state.name,
                                                  reload->GivenEnd());
            }
        }
    }
}

// --- grenades -------------------------------------------------------------------------------------------

// The left hand throws while the hands are switched (standing left in tall cover, a mirrored aim).
bool CharacterMotor::throwsLeft() const {
    return _isMirrored;
}

void CharacterMotor::ignoreGrenadeColliders(engine::Node* grenade) {
    // Keeps the grenade from bumping into the character who holds it. This runs when the copy is
    // made and again when updateGrenade shows it.
    if (!grenade || !capsule_) return;
    for (engine::Collider* collider : grenade->GetComponentsInChildren<engine::Collider>(true))
        engine::Physics::IgnoreCollision(*capsule_, *collider, true);
}

// Both hands get new grenades, copies of the override or else of the grenade settings' objects, beside
// those objects (or at the actor's grenade points). The copies made before are removed, unless one was
// thrown (the hand forgot it then).
void CharacterMotor::recreateHandGrenades(engine::Node* grenadeOverride) {
    // The handles are references, so writing to a Hand in the loop changes the motor's own left
    // and right grenade.
    struct Hand {
        engine::Handle<engine::Node>& clone;
        const engine::Handle<engine::Node>& settings;
        const char* point;
        bool throwing;
    };
    Hand hands[2] = {{_leftGrenade, Grenade.Left, "Grenade_L", _isGoingToThrowLeft},
                     {_rightGrenade, Grenade.Right, "Grenade_R", !_isGoingToThrowLeft}};
    for (Hand& hand : hands) {
        if (engine::Node* old = hand.clone.Get()) engine::Object::Destroy(old);
        hand.clone.Reset();
        // An override replaces the object for both hands, but the place still comes from the
        // settings' object of that hand.
        engine::Node* prototype = grenadeOverride ? grenadeOverride : hand.settings.Get();
        if (!prototype) continue;
        engine::Node* parent = nullptr;
        glm::vec3 localPosition(0.0f);
        glm::quat localRotation(1.0f, 0.0f, 0.0f, 0.0f);
        if (engine::Node* place = hand.settings.Get()) {
            parent = place->Parent();
            localPosition = place->LocalPosition();
            localRotation = place->LocalRotation();
        } else if (actor_) {
            auto it = actor_->EPDic.find(hand.point);
            if (it != actor_->EPDic.end()) parent = it->second.Get();
        }
        // Last resort when neither the settings nor the actor's points give a place: the copy
        // hangs at the character's origin, unrotated.
        if (!parent) parent = GetNode();
        engine::Node* clone = engine::Object::Instantiate(*prototype, parent);
        if (!clone) continue;
        clone->SetLocalPosition(localPosition);
        clone->SetLocalRotation(localRotation);
        // The hand moves the grenade, not physics, until InputThrow releases it.
        if (auto* body = clone->GetComponent<engine::RigidBody>()) body->SetIsKinematic(true);
        ignoreGrenadeColliders(clone);
        // One copy shows at a time, the one in the throwing hand, so the hand has to be chosen
        // before this method is called.
        clone->SetActive(hand.throwing);
        hand.clone = clone;
    }
}

void CharacterMotor::InputTakeGrenade(engine::Node* grenadeOverride) {
    if (_isThrowing || _isGrenadeTakenOut || IsMoving()) return;
    _isGoingToThrowLeft = throwsLeft();
    recreateHandGrenades(grenadeOverride);
    _isGrenadeTakenOut = true;
    setTrigger(ParamTakeGrenade);
}

void CharacterMotor::InputCancelGrenade() {
    // The copies stay in the hands; updateGrenade hides them on its next run, now that none is
    // taken out.
    _isGrenadeTakenOut = false;
    coverAimImmediateLeave();
}

void CharacterMotor::InputThrowGrenade(glm::vec3 target, engine::Node* grenadeOverride) {
    if (!engine::IsFinite(target) || _isThrowing) return;
    // Chosen before the lookup below, since PotentialGrenade reads it to find the right hand's
    // copy.
    _isGoingToThrowLeft = throwsLeft();
    const game::Grenade* grenade =
        grenadeOverride ? grenadeOverride->GetComponent<game::Grenade>() : PotentialGrenade();
    const glm::vec3 position = GetNode()->Position();
    const float angle = YawOf(target - position, bodyYaw());
    const glm::vec3 origin = GrenadePath::Origin(*this, angle);
    // Without a grenade component the path uses a timer of 3 and a bounciness of 0.3. The points
    // go into the shared path buffer, which this call overwrites.
    const int count = GrenadePath::Calculate(
        origin, target, Grenade.MaxVelocity, std::span<glm::vec3>(GrenadePathBuffer), Grenade.Gravity,
        grenade ? grenade->Timer : 3.0f, grenade ? grenade->Bounciness : 0.3f, Grenade.Step);
    if (count < 2) return;
    // The start velocity is the first path segment divided by its time step: with a step of 0.05,
    // a segment 0.4 long means 8 units per second. Fewer than two points have no segment, hence
    // the check above.
    InputThrowGrenade(GrenadePathBuffer[0], (GrenadePathBuffer[1] - GrenadePathBuffer[0]) / Grenade.Step,
                      target, grenadeOverride);
}

void CharacterMotor::InputThrowGrenade(const glm::vec3* path, int count, float step) {
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (!path || count < 2 || !(step > 0.0f)) return;
    InputThrowGrenade(path[0], (path[1] - path[0]) / step, path[count - 1]);
}

void CharacterMotor::InputThrowGrenade(glm::vec3 origin, glm::vec3 velocity, glm::vec3 target,
                                       engine::Node* grenadeOverride) {
    // One throw at a time: a second one waits until the first grenade has left the hand.
    if (_isThrowing) return;
    // Prepares the throw; nothing leaves the hand yet. updateGrenade waits for the body to turn
    // and starts the animation, InputThrow releases the grenade, and updateGrenade finishes once
    // the animation has ended.
    if (!engine::IsFinite(origin) || !engine::IsFinite(velocity) || !engine::IsFinite(target)) return;
    _isGoingToThrowLeft = throwsLeft();
    _wouldTurnImmediately = true;
    _isGrenadeTakenOut = false;
    _isThrowing = true;
    _hasBeganThrowAnimation = false;
    _hasThrown = false;
    _throwOrigin = origin;
    _throwVelocity = velocity;
    _throwTarget = target;
    _throwAngle = YawOf(target - GetNode()->Position(), bodyYaw());
    // From cover, with a target on the cover's front side, the body keeps to the cover's facing
    // angle while the throw angle still points at the target.
    _throwBodyAngle = IsInCover() && isInCoverFrontField(_throwAngle) ? coverThrowBodyAngle() : _throwAngle;
    recreateHandGrenades(grenadeOverride);
}

bool CharacterMotor::isThrowAnimationPlaying() const {
    if (gunLayer < 0 || !animator_ || !_params) return false;
    // The state being blended into is checked too. Otherwise the throw would seem over while the
    // animator is still changing to it.
    if (animator_->GetCurrentAnimatorStateInfo(gunLayer).shortNameHash == _params->throwGrenadeState)
        return true;
    return animator_->GetNextAnimatorStateInfo(gunLayer).shortNameHash == _params->throwGrenadeState;
}

void CharacterMotor::updateGrenade() {
    if (!_isThrowing) {
        // Out of the throw the hands show the grenade of the throwing hand while one is out.
        const bool out = _isGrenadeTakenOut;
        // Each hand is compared with what it should show, and both are hidden when no grenade is
        // out. Objects are switched only when that differs.
        const bool left = _isGoingToThrowLeft;
        if (engine::Node* grenade = _leftGrenade.Get()) {
            const bool visible = out && left;
            if (grenade->ActiveSelf() != visible) {
                grenade->SetActive(visible);
                if (visible) ignoreGrenadeColliders(grenade);
            }
        }
        if (engine::Node* grenade = _rightGrenade.Get()) {
            const bool visible = out && !left;
            if (grenade->ActiveSelf() != visible) {
                grenade->SetActive(visible);
                if (visible) ignoreGrenadeColliders(grenade);
            }
        }
    } else if (!_hasBeganThrowAnimation) {
        // The body turns to the throw first (the turning step does that while throwing); the animation
        // starts once it faces within 30 degrees.
        if (std::abs(Mathf::DeltaAngle(bodyYaw(), _throwBodyAngle)) <= 30.0f) {
            // The difference is taken the short way round, so a body at 350 degrees and a throw at
            // 10 are 20 apart and the animation starts.
            setTrigger(ParamThrowGrenade);
            _hasBeganThrowAnimation = true;
        }
    }
    if (_hasThrown && !isThrowAnimationPlaying()) {
        // The hands are free from here on: HasGrenadeInHand turns false, updateWeapons shows the
        // weapon again, and the cover direction follows the throw.
        _hasThrown = false;
        coverAimLeave();
        updateCoverDirectionAfterThrow(_throwBodyAngle);
    }
}

void CharacterMotor::InputThrow() {
    // Ignores a release without a prepared throw, so a repeated call cannot spend a second
    // grenade.
    if (!_isThrowing) return;
    engine::Handle<engine::Node>& hand = _isGoingToThrowLeft ? _leftGrenade : _rightGrenade;
    if (engine::Node* grenade = hand.Get()) {
        grenade->SetParent(nullptr, true);
        grenade->SetActive(true);
        if (auto* body = grenade->GetComponent<engine::RigidBody>()) {
            const float yaw = _throwBodyAngle * Mathf::Deg2Rad;
            // Forward plus up, normalised, points 45 degrees upwards: yaw 0 gives (0, 0.707,
            // 0.707), which at a maximum velocity of 10 adds about 7.07 both up and forward.
            const glm::vec3 lift = glm::normalize(glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) + kUp);
            // Ends the kinematic hold set when the copy was made, before the velocity is given.
            body->SetIsKinematic(false);
            body->SetVelocity(_throwVelocity + lift * Grenade.MaxVelocity);
        }
        if (auto* component = grenade->GetComponent<game::Grenade>()) {
            component->Activate(0.0f, actor_);
            component->Fly(_throwOrigin, _throwVelocity, Grenade.Gravity);
        }
        // The hand lets go of its handle; the flying grenade would otherwise be destroyed when the
        // next copies are made.
        hand.Reset();
    }
    _isThrowing = false;
    // Passing straight from throwing to thrown keeps HasGrenadeInHand true, so the weapon does not
    // reappear during the follow-through.
    _hasThrown = true;
    CharacterGrenade* grenades = actor_ ? actor_->GrenadeController.Get() : nullptr;
    // The count stops at zero and does not go negative.
    if (grenades && grenades->RemainCount > 0) --grenades->RemainCount;
}

// --- the cover aim as firing and throwing use it -----------------------------------------------------

bool CharacterMotor::coverAimIsAiming() const {
    return _coverAim.Step == AimStep::Aiming;
}

void CharacterMotor::coverAimLeave() {
    _coverAim.Leave();
}

void CharacterMotor::coverAimImmediateLeave() {
    _coverAim.ImmediateLeave();
}

void CharacterMotor::coverAimWait(float angle) {
    _coverAim.WaitAim(angle);
}

void CharacterMotor::coverAimFree(float angle) {
    _coverAim.FreeAim(angle);
}

void CharacterMotor::coverAimSetAngle(float angle) {
    _coverAim.Angle = angle;
}

// Fire from cover steps into the aim first; over a tall cover's top there is nothing to aim at without a
// step out to a corner, so that aim never starts.
void CharacterMotor::coverAimEnterToFire() {
    const bool intoTallCover =
        IsInTallCover() && _isAimingThroughCoverPlane && !IsInCoverOffset() && !IsInAnySideOffset();
    _coverAim.CoverAim(_horizontalAngle, intoTallCover ? 10000.0f : 0.2f);
}

void CharacterMotor::coverAimUpdate(bool zoomed) {
    // The aim advances first and the flag is stored afterwards, so the step runs with the value
    // from the previous call.
    _coverAim.Update(engine::Time::DeltaTime());
    _coverAim.IsZoomed = zoomed;
}

bool CharacterMotor::coverOffsetLetsAimYet() const {
    return _canAimInThisOffsetAnimationOrIsAtTheEndOfIt;
}

bool CharacterMotor::rollPointsIntoCover(float angle) const {
    const game::Cover* cover = Cover();
    // Without a cover there is no front to roll into, so the answer is false and the roll is
    // allowed.
    return cover && cover->IsFrontField(angle, 180.0f);
}

// A roll out of tall cover leaves it; walking back in takes it again.
void CharacterMotor::leaveTallCoverToRoll() {
    clearCover();
    _needToEnterCoverByWalkingToIt = true;
}

float CharacterMotor::coverThrowBodyAngle() const {
    return _cover.FaceAngle(true);
}

bool CharacterMotor::isInCoverFrontField(float angle) const {
    const game::Cover* cover = Cover();
    return cover && cover->IsFrontField(angle, 180.0f);
}

void CharacterMotor::updateCoverDirectionAfterThrow(float angle) {
    updateCoverDirection(angle);
}

}  // namespace game
