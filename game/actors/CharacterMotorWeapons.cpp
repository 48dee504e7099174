// Weapons, aiming, firing and grenades as the main step needs them until the weapon work: the template
// weapon is held from Init, aiming follows the aim wish, the zoom notices and the body value of the held
// gun are kept. The equip cycle, firing, reloading and throwing come with the weapon work.
#include <algorithm>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/BaseGun.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

bool IsHeavyInHand(WeaponEquipState state, const WeaponDescription& weapon) {
    return state != WeaponEquipState::Unequipped && weapon.IsHeavy;
}

}  // namespace

WeaponDescription CharacterMotor::EquippedWeapon() const {
    return _weaponEquipState == WeaponEquipState::Unequipped ? WeaponDescription::Default() : _equippedWeapon;
}

bool CharacterMotor::IsChangingWeapon() const {
    return _weaponEquipState == WeaponEquipState::Equipping ||
           _weaponEquipState == WeaponEquipState::Unequipping;
}

bool CharacterMotor::HasGrenadeInHand() const {
    return _isGrenadeTakenOut || _isThrowing;
}

bool CharacterMotor::IsAimingGun() const {
    if (_isFalling || _isClimbing || _isJumping || _isWeaponBlocked || _isGettingHit ||
        _useSprintingAnimation)
        return false;
    if (HasGrenadeInHand() || _isLoadingBullet || _isLoadingMagazine || _willReloadAfterPump) return false;
    const bool armed = _weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.Gun();
    if (!armed) return false;
    return _wantsToAim || (!IsInCover() && _wantsToAimWhenLeavingCover);
}

bool CharacterMotor::IsAiming() const {
    return _isThrowing || (!_isGettingHit && IsAimingGun());
}

bool CharacterMotor::IsHoldAiming() const {
    return IsHoldFire && !_isLoadingBullet && !_isLoadingMagazine && !_willReloadAfterPump &&
           !HasGrenadeInHand();
}

bool CharacterMotor::IsWeaponReady() const {
    return _weaponEquipState == WeaponEquipState::Equipped && !_isLoadingMagazine && !_isPumping &&
           (isPlayer() || !IsMovingToCoverOffset());
}

bool CharacterMotor::IsGunReady() const {
    return IsWeaponReady() && !_isGettingHit && _equippedWeapon.Gun() != nullptr;
}

bool CharacterMotor::IsReloading() const {
    return _isPumping || _postPumpDelay > 0.0f || _isLoadingBullet || _isLoadingMagazine;
}

glm::vec3 CharacterMotor::GunOrigin() const {
    return GetNode()->Position();  // the gun's origin comes with the weapon work
}

glm::vec3 CharacterMotor::AimOrigin() const {
    return VirtualHead();
}

int CharacterMotor::weaponBodyValue() const {
    if (HasGrenadeInHand()) return 0;
    if (IsDualWielding) return 8;
    const WeaponDescription& weapon =
        _weaponEquipState != WeaponEquipState::Unequipped ? _equippedWeapon : Weapon;
    const BaseGun* gun = weapon.Gun();
    if (!gun) return 0;
    const bool shield = static_cast<bool>(weapon.Shield);
    switch (static_cast<int>(gun->Type)) {
        case 0:  // pistol
            return shield ? 3 : 1;
        case 1:  // rifle
        case 2:  // shotgun
        case 3:  // sniper
            return shield ? 3 : 2;
        case 4:  // launcher
            return 6;
        case 5:  // minigun
            return 7;
        case 8:  // explosive
            return 1;
        default:
            return 0;
    }
}

int CharacterMotor::weaponGunVariant() const {
    if (HasGrenadeInHand() || IsDualWielding) return 0;
    const WeaponDescription& weapon =
        _weaponEquipState != WeaponEquipState::Unequipped ? _equippedWeapon : Weapon;
    const BaseGun* gun = weapon.Gun();
    if (!gun) return 0;
    const bool shield = static_cast<bool>(weapon.Shield);
    switch (static_cast<int>(gun->Type)) {
        case 0:
            return shield ? 1 : 0;
        case 1:
            return shield ? 6 : (_wantsToScope ? 1 : 0);
        case 2:
            return shield ? 1 : 2;
        case 3:
            return shield ? 1 : (_wantsToScope ? 1 : 0);
        case 4:
            return 3;
        case 5:
            return 4;
        default:
            return 0;
    }
}

void CharacterMotor::updateWeapons() {
    // The equip cycle and the guns' fire permission come with the weapon work.
}

void CharacterMotor::updateGrenade() {}

void CharacterMotor::updateAim() {}

void CharacterMotor::updateFire() {
    // The fire wish is consumed by the fire step every frame it runs.
    _wantsToFire = false;
}

void CharacterMotor::updateMelee() {}

void CharacterMotor::updateUse() {}

void CharacterMotor::SetEquipWeapon(const WeaponDescription& weapon) {
    Weapon = weapon;
    IsEquipped = true;
    if (BaseGun* gun = Weapon.Gun()) gun->Init();
}

void CharacterMotor::InputTakeWeapon(int slot) {
    (void)slot;  // the inventory's slots come with the weapon work
}

void CharacterMotor::InputGrabWeapon() {
    if (_weaponEquipState != WeaponEquipState::Unequipped) return;
    _equippedWeapon = _equippingWeapon;
    _weaponEquipState = WeaponEquipState::Equipping;
    _weaponGrabTimer = 0.35f;
}

void CharacterMotor::InputFinishEquip() {
    if (_weaponEquipState != WeaponEquipState::Equipping) return;
    _weaponEquipState = WeaponEquipState::Equipped;
    for (ICharacterWeaponChangeListener* listener : _weaponChangeListeners) listener->OnWeaponChange();
    WeaponChanged.Invoke();
}

void CharacterMotor::InputUnequip() {
    if (_weaponEquipState != WeaponEquipState::Unequipping) return;
    _weaponEquipState = WeaponEquipState::Unequipped;
    _equippedWeapon = WeaponDescription::Default();
}

void CharacterMotor::InputReload() {}

void CharacterMotor::InputUseTool() {}

void CharacterMotor::InputRoll(float angle) {
    if (!engine::IsFinite(angle)) return;
    if (_isRolling || _isIntendingToRoll || _isPerformingCustomAction || _isGettingHit) return;
    if (IsHeavyInHand(_weaponEquipState, _equippedWeapon)) return;
    // In cover the front field refuses the roll and tall cover is left first: with the cover work.
    _isIntendingToRoll = true;
    _rollAngle = angle;
}

void CharacterMotor::InputPump(float delay) {
    (void)delay;
    _willPerformPump = false;
}

void CharacterMotor::InputRecoil(float vertical, float horizontal) {
    if (!engine::IsFinite(vertical) || !engine::IsFinite(horizontal)) return;
    _verticalRecoil = std::clamp(_verticalRecoil + vertical, -30.0f, 30.0f);
    _horizontalRecoil = std::clamp(_horizontalRecoil + horizontal, -30.0f, 30.0f);
}

void CharacterMotor::InputEndMagazineLoad() {
    _isLoadingMagazine = false;
}

void CharacterMotor::InputEndBulletLoad() {
    _isLoadingBullet = false;
}

void CharacterMotor::InputEndPump() {
    _isPumping = false;
}

void CharacterMotor::InputCancelBulletLoad() {
    _isLoadingBullet = false;
}

void CharacterMotor::InputCancelMagazineLoad() {
    _isLoadingMagazine = false;
}

void CharacterMotor::InputTakeGrenade(engine::Node* grenadeOverride) {
    (void)grenadeOverride;
}

void CharacterMotor::InputCancelGrenade() {
    _isGrenadeTakenOut = false;
}

void CharacterMotor::InputThrowGrenade(glm::vec3 target, engine::Node* grenadeOverride) {
    (void)target;
    (void)grenadeOverride;
}

void CharacterMotor::InputThrowGrenade(glm::vec3 origin, glm::vec3 velocity, glm::vec3 target,
                                       engine::Node* grenadeOverride) {
    (void)origin;
    (void)velocity;
    (void)target;
    (void)grenadeOverride;
}

void CharacterMotor::InputThrow() {
    _isThrowing = false;
}

void CharacterMotor::SetGunTargetRandomPos(glm::vec3 target, float randomFactor) {
    (void)target;
    (void)randomFactor;
}

void CharacterMotor::KeepAiming() {
    _keepZoomingAndPotentiallyReloading = true;
}

void CharacterMotor::NotifyStartGunFire(BaseGun* gun) {
    (void)gun;
    for (ICharacterGunListener* listener : _gunListeners) listener->OnStartGunFire();
    FireStarted.Invoke();
    IsFiring = true;
}

void CharacterMotor::NotifyStopGunFire(BaseGun* gun) {
    (void)gun;
    IsFiring = false;
    for (ICharacterGunListener* listener : _gunListeners) listener->OnStopGunFire();
    FireStopped.Invoke();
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

}  // namespace game
