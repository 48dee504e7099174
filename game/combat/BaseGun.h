#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/WeaponType.h"

namespace game {

class CharacterMotor;
class ScopeInfo;
class WeaponInfo;

/// Recoil of one shot and how fast the holder's aim recovers from it.
struct GunRecoilSettings {
    /// Degrees the aim climbs per shot.
    float Vertical = 1.5f;
    /// Degrees the aim drifts sideways per shot.
    float Horizontal = 0.25f;
    /// Multiplies the holder's recoil recovery.
    float RecoveryRate = 1.0f;
    float ShakeIntensity = 1.0f;
    float ShakeTime = 0.25f;
};

/// Base of every gun component: what the character's motor drives each frame. The motor allows or forbids
/// firing, asks the gun to fire now or as soon as it is allowed, sets the frame's aim ray and spread, and
/// runs the gun's frame update from its own late update (the gun's late update runs it when no motor
/// did). The frame keeps the fire rate and the firing streak: each volley takes a bullet, asks the holder
/// for its recoil (and a pump when `PumpAfterFire`), counts the holder's shots, and the streak's start and
/// end reach the holder as `NotifyStartGunFire` and `NotifyStopGunFire`. The magazine and reserve belong
/// to `Gun`; here a gun holds no bullet.
///
/// Known limits: the shot itself (rays with aiming error and scatter, hits, projectiles, blasts, the
/// friend check), the secondary barrel, lasers, the listeners' effects and sounds, camera shakes and the
/// battle figures come with the combat work; until then a volley fires nothing.
///
/// Template fields: "Type" (`WeaponType` 0-9), "SubId", "ShootType" (0 Once, 1 Loop), "WeaponId" (the
/// weapon record), "Rate" (volleys per second, > 0), "Damage", "Distance" (range, >= 0), "AutoReload",
/// "ReloadWithMagazines", "CanInterruptBulletLoad", "PumpAfterFinalLoad", "PumpAfterBulletLoad",
/// "PumpAfterFire", "FireOnKeyUp", "IsAimOutOfCover", "IsSprintIK" (bools), "FireDuration" (seconds a
/// streak lasts after its last volley, >= 0), "Aim" (node path of the muzzle; the gun's own node when
/// empty), "Recoil" (object: "Vertical", "Horizontal", "RecoveryRate", "ShakeIntensity", "ShakeTime");
/// the scope settings the player's controls read: "ScopeId" (the scope record's id in
/// `StaticDatas::ScopeInfos`, 0 none), "Scope" (node path of the sight's "Center"), "LeftHandDefault"
/// (node path of the support-hand grip).
class BaseGun : public engine::ComponentOf<BaseGun> {
public:
    int WeaponId = 0;
    game::ShootType ShootType = game::ShootType::Once;
    game::WeaponType Type = game::WeaponType::Pistol;
    int SubId = 0;
    float Rate = 7.0f;
    float Distance = 50.0f;
    float Damage = 10.0f;
    bool AutoReload = false;
    bool ReloadWithMagazines = true;
    bool CanInterruptBulletLoad = true;
    bool PumpAfterFinalLoad = false;
    bool PumpAfterBulletLoad = false;
    /// The gun asks its holder for a pump after every volley.
    bool PumpAfterFire = false;
    /// The player's gun fires when the fire area is released.
    bool FireOnKeyUp = false;
    /// The player's fire wish follows the held fire area directly.
    bool IsAimOutOfCover = false;
    /// The arms keep aiming while the holder sprints.
    bool IsSprintIK = true;
    float FireDuration = 0.6f;
    /// The muzzle: shots start there and its forward is compared with the aim.
    engine::Handle<engine::Node> Aim;
    GunRecoilSettings Recoil;
    /// The motor that holds the gun (set by the motor every frame); none when nobody holds it.
    ComponentHandle<CharacterMotor> Character;

    // --- scope settings (the player's controller and camera read them) ------------------------------

    /// The id of the gun's scope record in `StaticDatas::ScopeInfos`; 0 while no sight is fitted.
    int ScopeId = 0;
    /// The scope record of `ScopeId`, or none (a missing id gives none); see `UpdateScopeInfo`.
    std::shared_ptr<const game::ScopeInfo> ScopeInfo;
    /// The sight's "Center" node the camera's scope lock looks through; none without a sight.
    engine::Handle<engine::Node> Scope;
    /// Where the support hand grips the gun; may be none.
    engine::Handle<engine::Node> LeftHandDefault;
    /// The gun scopes by itself: it has scope data and is a sniper gun.
    bool AutoScope() const;
    /// Looks `ScopeId` up again: its record of `StaticDatas::ScopeInfos` when the id is 1 or more and
    /// listed, else none. `Init` does it.
    void UpdateScopeInfo();

    virtual ~BaseGun() = default;
    virtual void Load(const nlohmann::json& fields);

    /// The weapon record, looked up by `WeaponId` on first use (none for an id the table lacks).
    std::shared_ptr<const game::WeaponInfo> WeaponInfo() const;
    void SetWeaponInfo(std::shared_ptr<const game::WeaponInfo> info);

    // --- the magazine (the game's gun holds one; a bare gun has no bullet) ----------------------------

    /// Reserve bullets and bullets in the magazine.
    virtual int BulletsLeft() const { return 0; }
    virtual void SetBulletsLeft(int) {}
    virtual int LoadedBulletsLeft() const { return 0; }
    virtual void SetLoadedBulletsLeft(int) {}
    /// A reload can add bullets.
    virtual bool CanLoad() const { return false; }
    /// The magazine is full.
    virtual bool IsFullyLoaded() const { return true; }
    /// No bullet at all.
    virtual bool Empty() const { return true; }
    /// Fills the magazine at once; true when it loaded.
    virtual bool LoadMagazine() { return false; }
    /// Adds one bullet; true when one was added.
    virtual bool LoadBullet() { return false; }
    /// Takes the bullet of a volley.
    virtual void Consume() {}
    /// Applies the weapon's buffs when it is equipped.
    virtual void LoadBuff() {}

    // --- requests of the holder ----------------------------------------------------------------------

    /// Prepares the gun for the character that holds it.
    virtual void Init();
    /// Recomputes the gun's figures.
    virtual void RefreshData();
    /// Fires as soon as the gun is allowed to, until a volley was fired.
    void FireWhenReady() { _isGoingToFire = true; }
    /// Drops a pending FireWhenReady.
    void CancelFire() { _isGoingToFire = false; }
    /// Fires in this frame's update when allowed.
    void TryFireNow() { _isFiringOnNextUpdate = true; }
    /// Whether the gun may fire this frame (the holder sets it every frame).
    void Allow(bool value) { _isAllowed = value; }
    /// Shots of this frame start at origin toward target instead of from the muzzle.
    void SetupRaycastThisFrame(glm::vec3 origin, glm::vec3 target);
    /// Spread (degrees) added this frame.
    void AddErrorThisFrame(float degrees);
    /// Spread multiplier this frame.
    void SetBaseErrorMultiplierThisFrame(float multiplier);
    /// Shots spare characters of that side.
    void SetFireCondition(int side) {
        _hasFireCondition = true;
        _fireConditionSide = side;
    }
    void CancelFireCondition() { _hasFireCondition = false; }
    /// The gun's frame update now, unless it already ran this frame (the holder's late update calls it).
    void UpdateManually();
    /// Fire timers back to zero.
    void Reset();

    // --- reactions to the holder's loading and firing animations --------------------------------------

    void NotifyMagazineLoadStart();
    void NotifyMagazineLoadEnd();
    void NotifyBulletLoadStart();
    void NotifyPumpStart();
    void NotifyPump();
    void NotifyEject();
    void NotifyRechamber();

    /// No camera sees the holder any longer.
    virtual void OnInvisible();
    /// A camera sees the holder again.
    virtual void OnVisible();

    // --- queries -------------------------------------------------------------------------------------

    /// Position of `Aim` (of the gun's node without one).
    glm::vec3 Origin() const;
    /// Forward of `Aim` (of the gun's node without one).
    glm::vec3 Direction() const;
    /// The custom origin when one is set this frame, else Origin.
    glm::vec3 RaycastOrigin() const;
    /// The custom target when set, else Origin + Direction x Distance.
    glm::vec3 RaycastTarget() const;
    bool HasRaycastSetup() const { return _isUsingCustomRaycast; }
    /// A volley was fired in the last frame update.
    bool HasJustFired() const { return _hasJustFired; }
    bool IsAllowed() const { return _isAllowed; }
    bool IsGoingToFire() const { return _isGoingToFire; }
    bool IsFiringOnNextUpdate() const { return _isFiringOnNextUpdate; }
    bool HasFireCondition() const { return _hasFireCondition; }
    int FireConditionSide() const { return _fireConditionSide; }
    float AdditionalError() const { return _additionalError; }
    float ErrorMultiplier() const { return _errorMultiplier; }

    void LateUpdate() override;

protected:
    /// The gun's own reactions to the loading animations (events of the combat work).
    virtual void OnMagazineLoadStart() {}
    virtual void OnBulletLoadStart() {}
    virtual void OnPumpStart() {}
    virtual void OnPumped() {}
    /// One ray of a volley; true when it fired (the shot comes with the combat work).
    virtual bool fire() { return true; }

private:
    void frame();

    mutable std::shared_ptr<const game::WeaponInfo> _weaponInfo;
    mutable bool _weaponInfoLooked = false;
    bool _hasJustFired = false;
    bool _isUsingCustomRaycast = false;
    glm::vec3 _customRaycastOrigin{0.0f};
    glm::vec3 _customRaycastTarget{0.0f};
    float _fireWait = 0.0f;
    bool _isGoingToFire = false;
    bool _isFiringOnNextUpdate = false;
    bool _isAllowed = false;
    float _lastFireElaspe = 0.0f;
    bool _hasFireCondition = false;
    int _fireConditionSide = 0;
    float _additionalError = 0.0f;
    float _errorMultiplier = 1.0f;
    bool _hasUpdatedThisFrame = false;
    bool _hasManuallyUpdated = false;
};

}  // namespace game
