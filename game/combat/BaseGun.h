#pragma once

#include <array>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/Hit.h"
#include "game/combat/Laser.h"
#include "game/combat/WeaponType.h"

namespace engine {

class Template;
}  // namespace engine

namespace game {

class Actor;
class CharacterMotor;
class GunEffects;
class IGunListener;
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
    /// Camera shake of one volley: its intensity and its seconds.
    float ShakeIntensity = 1.0f;
    float ShakeTime = 0.25f;
};

/// Where the support hand grips the gun in each pose (each may be none).
struct HandOverwrite {
    engine::Handle<engine::Node> Aim;
    engine::Handle<engine::Node> Crouch;
    engine::Handle<engine::Node> LowCover;
    engine::Handle<engine::Node> TallCover;
};

/// A list of callbacks a gun raises. Subscribing allocates; raising does not. A copied gun (a pooled
/// instance made from a template) starts with no subscriber.
template <typename... A>
class GunEvent {
public:
    GunEvent() = default;
    GunEvent(const GunEvent&) {}
    GunEvent& operator=(const GunEvent&) { return *this; }

    void Add(std::function<void(A...)> handler) { handlers_.push_back(std::move(handler)); }
    void Clear() { handlers_.clear(); }
    void Invoke(const A&... args) const {
        for (const auto& handler : handlers_) handler(args...);
    }
    int Count() const { return static_cast<int>(handlers_.size()); }

private:
    std::vector<std::function<void(A...)>> handlers_;
};

/// Base of every gun component: what the character's motor drives each frame. The motor allows or forbids
/// firing, asks the gun to fire now or as soon as it is allowed, sets the frame's aim ray and spread, and
/// runs the gun's frame update from its own late update (the gun's late update runs it when no motor did;
/// together they run it once a frame, never while the battle world is suspended).
///
/// The frame keeps the fire rate: a volley is due every 1 / (Rate x the holder's `AttackRateFactor`)
/// seconds, and a frame longer than that catches the missed volleys up, each told to the listeners with
/// its delay. A volley casts `BulletsPerShot` rays (spread over `ScatteringAngle` with `Scattering`), each
/// with the aiming error (drawn from the seeded generator), and turns each into a hit sent as "OnHit" to
/// the collider it met, a projectile, or a blast (`Explosive` guns); a friend in the way cancels its ray.
/// Then the holder gets its recoil, camera shake, pump and shot count, the player's fire the event
/// "EventDoFire" and a light vibration. The magazine and the battle figures belong to `Gun`.
///
/// The gun's laser beam (`LaserOverwrite`, else one found at the start) shows while its holder zooms and is
/// placed every frame from the muzzle to what the aim ray meets. A projectile template with a
/// `ProjectileScript` is handed the weapon, the holder, its group and the template and flies with the
/// shot's hit; one without delivers the hit at once.
///
/// Template fields (all optional; the defaults are the constructor's):
/// "WeaponId" (weapon record id), "ShootType" (0 Once, 1 Loop), "Type" and "SecondaryType" (`WeaponType`
/// 0-9), "SubId", "Name", "Zoom" (field of view when zoomed, degrees), "Rate" (volleys per second, > 0),
/// "BulletsPerShot" (rays per volley, >= 1), "ConsumeSingleBulletPerShot", "Distance" (range, >= 0),
/// "Damage", "Error" (aiming error cone, degrees, >= 0), "Scattering", "ScatteringAngle" (degrees),
/// "AutoReload", "ReloadWithMagazines", "CanInterruptBulletLoad", "PumpAfterFinalLoad",
/// "PumpAfterBulletLoad", "PumpAfterFire", "FireOnMobileAim", "LaserOnlyOnZoom", "DebugAim", "FireOnKeyUp",
/// "IsLaserBullet", "WhiteScreen", "IsAimOutOfCover", "IsSprintIK" (bools); "FireDuration" (seconds a
/// streak lasts after its last volley, >= 0), "DamageResponseWaitTime" (seconds, >= 0), "SecondaryBulletRate"
/// (chance 0..1), "SecondaryBulletCD" (seconds, >= 0); node paths "Aim" (muzzle; the gun's own node when
/// empty), "Scope" (the sight's "Center"), "ShellPoint", "CurrentBullet", "CurrentLaserBllet", "CurrentMag",
/// "SecondaryAim", "Barrel", "LeftHandDefault"; templates "Bullet", "SecondaryBullet", "LaserBllet"
/// (resource paths); "ScopeId" (id in `StaticDatas::ScopeInfos`, 0 none); "Recoil" (object: "Vertical",
/// "Horizontal", "RecoveryRate", "ShakeIntensity", "ShakeTime"); "LeftHandOverwrite" (object of node
/// paths: "Aim", "Crouch", "LowCover", "TallCover"). A value out of its range keeps the default.
class BaseGun : public engine::ComponentOf<BaseGun> {
public:
    int WeaponId = 0;
    game::ShootType ShootType = game::ShootType::Once;
    game::WeaponType Type = game::WeaponType::Pistol;
    /// Kind of the secondary barrel; selects its hit type.
    game::WeaponType SecondaryType = game::WeaponType::Launcher;
    int SubId = 0;
    std::string Name = "Gun";
    /// Field of view while zoomed, degrees.
    float Zoom = 30.0f;
    /// Volleys per second.
    float Rate = 7.0f;
    /// Rays (or projectiles) per volley.
    int BulletsPerShot = 1;
    /// A volley takes one bullet, not one per ray.
    bool ConsumeSingleBulletPerShot = true;
    float Distance = 50.0f;
    /// Damage of one ray (recomputed by `Gun`).
    float Damage = 10.0f;
    /// Aiming error cone, degrees (recomputed by `Gun`).
    float Error = 0.0f;
    /// The rays of one volley spread horizontally over `ScatteringAngle` degrees.
    bool Scattering = false;
    float ScatteringAngle = 30.0f;
    bool AutoReload = false;
    bool ReloadWithMagazines = true;
    bool CanInterruptBulletLoad = true;
    bool PumpAfterFinalLoad = false;
    bool PumpAfterBulletLoad = false;
    /// The gun asks its holder for a pump after every volley.
    bool PumpAfterFire = false;
    bool FireOnMobileAim = true;
    bool LaserOnlyOnZoom = true;
    bool DebugAim = false;
    /// The player's gun fires when the fire area is released.
    bool FireOnKeyUp = false;
    /// The muzzle: shots start there and its forward is compared with the aim.
    engine::Handle<engine::Node> Aim;
    /// Where spent cases leave the gun.
    engine::Handle<engine::Node> ShellPoint;
    /// Projectile of each ray; none: the gun is hit-scan.
    std::shared_ptr<const engine::Template> Bullet;
    /// The visible cartridge, hidden after a projectile left and while the gun is empty.
    engine::Handle<engine::Node> CurrentBullet;
    /// Beam model of a laser gun, and the beam made from it.
    std::shared_ptr<const engine::Template> LaserBllet;
    engine::Handle<engine::Node> CurrentLaserBllet;
    /// The laser beam the gun places along its aim; without one the start hook finds one.
    engine::Handle<game::Laser> LaserOverwrite;
    /// The visible magazine, shown by the reload notifications.
    engine::Handle<engine::Node> CurrentMag;
    /// Muzzle and projectile of the secondary barrel (no projectile: it never fires).
    engine::Handle<engine::Node> SecondaryAim;
    std::shared_ptr<const engine::Template> SecondaryBullet;
    /// Chance that the secondary barrel fires with a ray, and the game seconds it waits between shots.
    float SecondaryBulletRate = 0.1f;
    float SecondaryBulletCD = 3.0f;
    /// The gun fires a continuous beam.
    bool IsLaserBullet = false;
    /// An explosive gun flashes the screen white.
    bool WhiteScreen = false;
    /// Turned towards the target after each volley.
    engine::Handle<engine::Node> Barrel;
    /// Becomes the hits' `ReactionDelay`.
    float DamageResponseWaitTime = 1.0f;
    GunRecoilSettings Recoil;
    /// Per-pose support-hand grips.
    HandOverwrite LeftHandOverwrite;
    /// The motor that holds the gun (set by the weapon slots and the motor); none when nobody holds it.
    ComponentHandle<CharacterMotor> Character;
    /// The gun's effect component, found at creation; travels in its hits.
    engine::Handle<GunEffects> Effects;
    /// The player's fire wish follows the held fire area directly.
    bool IsAimOutOfCover = false;
    float FireDuration = 0.6f;
    /// The arms keep aiming while the holder sprints.
    bool IsSprintIK = true;
    /// Battle level of the weapon (its slot's).
    int Level = 0;

    // --- events ---------------------------------------------------------------------------------------

    GunEvent<> MagazineLoadStarted, FullyLoaded, BulletLoadStarted, BulletLoaded, PumpStarted, Pumped, Fired,
        EmptyFire, FireStarted, FireStopped;
    /// Raised when a hit the gun's object made landed ("NotifySuccessfulHit" to the gun's object: the
    /// blasts of explosive guns name the gun as attacker).
    GunEvent<Hit> SuccessfulyHit;

    // --- scope settings (the player's controller and camera read them) ------------------------------

    /// The id of the gun's scope record in `StaticDatas::ScopeInfos`; 0 while no sight is fitted. Write it
    /// with SetScopeId.
    int ScopeId = 0;
    /// The scope record of `ScopeId`, or none (a missing id gives none).
    std::shared_ptr<const game::ScopeInfo> ScopeInfo;
    /// The sight's "Center" node the camera's scope lock looks through; none without a sight.
    engine::Handle<engine::Node> Scope;
    /// Where the support hand grips the gun; may be none.
    engine::Handle<engine::Node> LeftHandDefault;
    /// The gun scopes by itself: it has scope data and is a sniper gun.
    bool AutoScope() const;
    /// Stores the id and looks its scope record up.
    void SetScopeId(int id);
    /// Looks `ScopeId` up again: its record of `StaticDatas::ScopeInfos`, else none.
    void UpdateScopeInfo();

    BaseGun();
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
    /// Loaded share of the magazine, 0..1.
    virtual float LoadPercentage() const { return 0.0f; }
    /// No bullet at all.
    virtual bool Empty() const { return true; }
    /// Fills the magazine at once; true when it loaded.
    virtual bool LoadMagazine() { return false; }
    /// Adds one bullet; true when one was added.
    virtual bool LoadBullet() { return false; }
    /// Takes the bullet of a volley (or of a ray).
    virtual void Consume() {}
    /// Takes the bullet of a secondary shot.
    virtual void SecondaryConsume() {}
    /// Refills after the holder was revived.
    virtual void OnRelive() {}
    /// The most reserve the gun holds, and filling it up.
    virtual int GetMaxInventory() const { return 0; }
    virtual void FillUpInventory() {}
    /// Applies the weapon's buffs when it is equipped, and takes them off when it is put away.
    virtual void LoadBuff() {}
    virtual void UnLoadBuff() {}
    /// The head-shot bonus of the holder's talents.
    virtual float GetTalentHeadShotFactor() const { return 0.0f; }

    // --- requests of the holder ----------------------------------------------------------------------

    /// Prepares the gun for the character that holds it (a laser gun makes its beam).
    virtual void Init();
    /// Recomputes the gun's figures.
    virtual void RefreshData() {}
    /// The gun leaves its slot (replaced, or the holder despawned): the beam goes.
    virtual void OnUnload();
    /// Fires as soon as the gun is allowed to, until a volley was fired.
    void FireWhenReady() { _isGoingToFire = true; }
    /// Drops a pending FireWhenReady.
    void CancelFire() { _isGoingToFire = false; }
    /// Fires in this frame's update when allowed.
    void TryFireNow() { _isFiringOnNextUpdate = true; }
    void ToUse() { _isFiringOnNextUpdate = true; }
    /// Whether the gun may fire this frame (the holder sets it every frame).
    void Allow(bool value) { _isAllowed = value; }
    /// Shots of this frame start at origin toward target instead of from the muzzle.
    void SetupRaycastThisFrame(glm::vec3 origin, glm::vec3 target);
    /// Spread (degrees) added this frame.
    void AddErrorThisFrame(float degrees);
    /// Spread multiplier this frame.
    void SetBaseErrorMultiplierThisFrame(float multiplier);
    /// The gun's own holder is a friend of its shots (true by default).
    void IgnoreSelf(bool value) { _isIgnoringSelf = value; }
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

    /// No camera sees the holder any longer: the gun's renderers go off.
    virtual void OnInvisible();
    /// A camera sees the holder again: the renderers taken at creation come back on.
    virtual void OnVisible();
    bool IsInvisible() const { return isInvisible; }

    // --- queries -------------------------------------------------------------------------------------

    /// Position of `Aim` (of the gun's node without one).
    glm::vec3 Origin() const;
    /// Forward of `Aim` (of the gun's node without one).
    glm::vec3 Direction() const;
    /// The custom origin when one is set this frame, else Origin.
    glm::vec3 RaycastOrigin() const;
    /// The custom target when set, else Origin + Direction x Distance.
    glm::vec3 RaycastTarget() const;
    /// `SecondaryAim`'s position when set, else the custom origin when set, else Origin.
    glm::vec3 SecondaryOrigin() const;
    /// The custom target when set, else SecondaryOrigin + Direction x Distance.
    glm::vec3 RaycastSecondaryTarget() const;
    bool HasRaycastSetup() const { return _isUsingCustomRaycast; }
    /// `_hitWait` has run out.
    bool CanHit() const { return _hitWait <= 0.0f; }
    /// A ray fired (or was held back by a friend) in the last frame update.
    bool HasJustFired() const { return _hasJustFired; }
    bool IsAllowed() const { return _isAllowed; }
    bool IsGoingToFire() const { return _isGoingToFire; }
    bool IsFiringOnNextUpdate() const { return _isFiringOnNextUpdate; }
    bool HasFireCondition() const { return _hasFireCondition; }
    int FireConditionSide() const { return _fireConditionSide; }
    float AdditionalError() const { return _additionalError; }
    float ErrorMultiplier() const { return _errorMultiplier; }
    /// Seconds until the next volley may start (never below 0 after a frame update).
    float FireWait() const { return _fireWait; }
    /// The renderer on the gun's own node, and the renderers that were enabled at creation.
    engine::Renderer* Renderer() const;
    const std::vector<engine::Handle<engine::Renderer>>& Renderers() const { return _renderers; }
    /// The listeners on the gun's node, collected at creation.
    const std::vector<IGunListener*>& Listeners() const { return _listeners; }
    /// The laser beam the gun places, none without one.
    game::Laser* LaserBeam() const { return _laser.Get(); }

    /// The closest thing along the aim (no error), shields included, no friend test.
    engine::RaycastHit Raycast();
    /// The shot query: the closest thing the ray from origin along direction meets within `Distance`,
    /// skipping the holder, shields seen from behind (or every shield with ignoreShield), characters that
    /// take no hits and triggers that are neither body parts nor shields; isFriend tells whether it belongs
    /// to a friend (with friendCheck). An empty hit (no collider) when nothing was met. Allocates nothing.
    engine::RaycastHit Raycast(glm::vec3 origin, glm::vec3 direction, bool& isFriend, bool friendCheck,
                               bool ignoreShield);
    /// The object of the collider along the aim, or none.
    engine::Node* FindCurrentAimedTarget();
    /// The object with living health that owns what is along the aim, or none.
    engine::Node* FindCurrentAimedHealthTarget();
    /// Whether the closest thing along the aim belongs to a friend (the holder itself while ignoring self,
    /// or a character of the fire condition's side).
    bool CheckHitFriend();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

protected:
    /// The gun's own reactions to the loading animations: they raise the matching events.
    virtual void OnMagazineLoadStart();
    virtual void OnBulletLoadStart();
    virtual void OnPumpStart();
    virtual void OnPumped();
    /// One ray of a volley; true when it used a bullet (hit-scan, projectile or blast).
    virtual bool fire(float delay, bool consume, int index, int totalCount);
    /// The secondary barrel with a ray; true when it fired.
    virtual bool secondaryFire(float delay, bool consume);
    /// The direction from origin toward target with this frame's aiming error.
    glm::vec3 aimedDirection(glm::vec3 origin, glm::vec3 target) const;
    /// The gun's frame update (see the class comment).
    virtual void Frame();
    /// The receiver of "NotifySuccessfulHit" on the gun's node.
    void NotifySuccessfulHit(Hit hit);

    /// The holder's actor, or null.
    Actor* holderActor() const;
    /// Places the laser beam from the muzzle to what the aim ray meets (or its range).
    void adjustLaser();
    /// Hands a launched instance its projectile set-up, or delivers the hit at once when it has none.
    void setUpProjectile(engine::Node* instance, const std::shared_ptr<const engine::Template>& prefab,
                         const Hit& hit, engine::Collider* hitCollider);
    engine::Handle<game::Laser> _laser;
    /// The first object from node up with living health, or none.
    static engine::Node* getHealthTarget(engine::Node* node);

    bool isInvisible = false;
    /// The renderer list, for the attachments that add and remove renderers.
    std::vector<engine::Handle<engine::Renderer>>& renderersForChange() { return _renderers; }

private:
    Hit buildHit(glm::vec3 point, glm::vec3 direction, float damage, float addition, engine::Node* target,
                 HitType type) const;
    void damageOf(float& damage, float& addition) const;
    engine::Node* launch(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 at,
                         glm::vec3 point);

    mutable std::shared_ptr<const game::WeaponInfo> _weaponInfo;
    mutable bool _weaponInfoLooked = false;
    float lastSecondaryFireTime = -1.0e9f;
    std::vector<engine::Handle<engine::Renderer>> _renderers;
    std::vector<IGunListener*> _listeners;
    std::vector<engine::Handle<engine::Component>> _listenerOwners;
    bool _hasJustFired = false;
    bool _isUsingCustomRaycast = false;
    glm::vec3 _customRaycastOrigin{0.0f};
    glm::vec3 _customRaycastTarget{0.0f};
    float _fireWait = 0.0f;
    bool _isGoingToFire = false;
    bool _isFiringOnNextUpdate = false;
    bool _isAllowed = false;
    float _lastFireElaspe = 0.0f;
    float _hitWait = 0.0f;
    std::array<engine::RaycastHit, 16> _hits{};
    bool _isIgnoringSelf = true;
    bool _hasFireCondition = false;
    int _fireConditionSide = 0;
    float _additionalError = 0.0f;
    float _errorMultiplier = 1.0f;
    bool _hasUpdatedThisFrame = false;
    bool _hasManuallyUpdated = false;
};

}  // namespace game
