/*
 * Turns a fire request into rays, hits and projectiles. Frame is the centre: it counts the waits
 * down, fires as many volleys as the elapsed time allows, tells the listeners and the holder, and
 * then clears the aim and error requests that hold for one frame. Each volley goes through fire
 * and secondaryFire, which share aimedDirection, Raycast, damageOf and buildHit. The holder may
 * drive the gun through UpdateManually; otherwise LateUpdate does. Custom aim and error must be
 * set before Frame runs, because it uses and then drops them.
 */
#include "game/combat/BaseGun.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "game/actors/Actor.h"
#include "game/actors/Actors.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/BulletShield.h"
#include "game/combat/GunEffects.h"
#include "game/combat/IGunListener.h"
#include "game/combat/ProjectileScript.h"
#include "game/combat/PropWormhole.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/core/feedback/ShakeManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/ScopeInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);

/// The hit type of a gun's kind; Explosive blasts instead (its blast hits are built elsewhere).
HitType HitTypeOf(WeaponType type) {
    // Kinds without a case of their own, Explosive among them, come out as Pistol.
    switch (type) {
        case WeaponType::Rifle:
        case WeaponType::Minigun:
            return HitType::Rifle;
        case WeaponType::Shotgun:
            return HitType::Shotgun;
        case WeaponType::Sniper:
        case WeaponType::Launcher:
            return HitType::Sniper;
        default:
            return HitType::Pistol;
    }
}

bool PiercesShields(const WeaponInfo* info) {
    return info && (GameHelper::IsFeature(*info, WeaponFeatureType::ThroughShield) ||
                    GameHelper::IsFeature(*info, WeaponFeatureType::Through));
}

void ClearTrails(engine::Node* node) {
    if (auto* trail = node->GetComponent<engine::TrailRenderer>()) {
        trail->Clear();
        return;
    }
    if (auto* trail = node->GetComponentInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

void ReadHandle(const nlohmann::json& fields, std::string_view key, engine::Handle<engine::Node>& handle) {
    engine::FieldReader::Read(fields, key, handle);
}

}  // namespace

BaseGun::BaseGun() {
    // Binds the handler to the message name, so a hit reported to the gun's object by that name
    // reaches SuccessfulyHit.
    RegisterMessage("NotifySuccessfulHit", &BaseGun::NotifySuccessfulHit);
}

void BaseGun::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "WeaponId", WeaponId);
    FieldReader::Read(fields, "ShootType", ShootType);
    FieldReader::Read(fields, "Type", Type);
    FieldReader::Read(fields, "SecondaryType", SecondaryType);
    FieldReader::Read(fields, "SubId", SubId);
    FieldReader::Read(fields, "Name", Name);
    FieldReader::Read(fields, "Zoom", Zoom);
    FieldReader::Read(fields, "Rate", Rate);
    FieldReader::Read(fields, "BulletsPerShot", BulletsPerShot);
    FieldReader::Read(fields, "ConsumeSingleBulletPerShot", ConsumeSingleBulletPerShot);
    FieldReader::Read(fields, "Distance", Distance);
    FieldReader::Read(fields, "Damage", Damage);
    FieldReader::Read(fields, "Error", Error);
    FieldReader::Read(fields, "Scattering", Scattering);
    FieldReader::Read(fields, "ScatteringAngle", ScatteringAngle);
    FieldReader::Read(fields, "AutoReload", AutoReload);
    FieldReader::Read(fields, "ReloadWithMagazines", ReloadWithMagazines);
    FieldReader::Read(fields, "CanInterruptBulletLoad", CanInterruptBulletLoad);
    FieldReader::Read(fields, "PumpAfterFinalLoad", PumpAfterFinalLoad);
    FieldReader::Read(fields, "PumpAfterBulletLoad", PumpAfterBulletLoad);
    FieldReader::Read(fields, "PumpAfterFire", PumpAfterFire);
    FieldReader::Read(fields, "FireOnMobileAim", FireOnMobileAim);
    FieldReader::Read(fields, "LaserOnlyOnZoom", LaserOnlyOnZoom);
    FieldReader::Read(fields, "DebugAim", DebugAim);
    FieldReader::Read(fields, "FireOnKeyUp", FireOnKeyUp);
    FieldReader::Read(fields, "IsLaserBullet", IsLaserBullet);
    FieldReader::Read(fields, "WhiteScreen", WhiteScreen);
    FieldReader::Read(fields, "IsAimOutOfCover", IsAimOutOfCover);
    FieldReader::Read(fields, "IsSprintIK", IsSprintIK);
    FieldReader::Read(fields, "FireDuration", FireDuration);
    FieldReader::Read(fields, "DamageResponseWaitTime", DamageResponseWaitTime);
    FieldReader::Read(fields, "SecondaryBulletRate", SecondaryBulletRate);
    FieldReader::Read(fields, "SecondaryBulletCD", SecondaryBulletCD);
    ReadHandle(fields, "Aim", Aim);
    ReadHandle(fields, "ShellPoint", ShellPoint);
    ReadHandle(fields, "CurrentBullet", CurrentBullet);
    ReadHandle(fields, "CurrentLaserBllet", CurrentLaserBllet);
    FieldReader::Read(fields, "LaserOverwrite", LaserOverwrite);
    ReadHandle(fields, "CurrentMag", CurrentMag);
    ReadHandle(fields, "SecondaryAim", SecondaryAim);
    ReadHandle(fields, "Barrel", Barrel);
    ReadHandle(fields, "Scope", Scope);
    ReadHandle(fields, "LeftHandDefault", LeftHandDefault);
    FieldReader::Read(fields, "Bullet", Bullet);
    FieldReader::Read(fields, "SecondaryBullet", SecondaryBullet);
    FieldReader::Read(fields, "LaserBllet", LaserBllet);
    if (FieldReader::Read(fields, "ScopeId", ScopeId)) UpdateScopeInfo();
    // Recoil and LeftHandOverwrite are nested objects; a value of another kind under either name
    // is skipped and leaves the current settings.
    if (auto it = fields.find("Recoil"); it != fields.end() && it->is_object()) {
        FieldReader::Read(*it, "Vertical", Recoil.Vertical);
        FieldReader::Read(*it, "Horizontal", Recoil.Horizontal);
        FieldReader::Read(*it, "RecoveryRate", Recoil.RecoveryRate);
        FieldReader::Read(*it, "ShakeIntensity", Recoil.ShakeIntensity);
        FieldReader::Read(*it, "ShakeTime", Recoil.ShakeTime);
    }
    if (auto it = fields.find("LeftHandOverwrite"); it != fields.end() && it->is_object()) {
        ReadHandle(*it, "Aim", LeftHandOverwrite.Aim);
        ReadHandle(*it, "Crouch", LeftHandOverwrite.Crouch);
        ReadHandle(*it, "LowCover", LeftHandOverwrite.LowCover);
        ReadHandle(*it, "TallCover", LeftHandOverwrite.TallCover);
    }
    // A rate that is not positive would never wait between volleys; a range, cone or wait below zero
    // means nothing; a volley casts at least one ray.
    const BaseGun defaults;
    // Written as a negated comparison so that NaN fails it too; infinity is caught by IsFinite. A
    // Rate of 0, -2 or NaN falls back to the default, since Frame divides 1 by the rate to get its
    // interval.
    if (!(Rate > 0.0f) || !engine::IsFinite(Rate)) Rate = defaults.Rate;
    if (!(Distance >= 0.0f) || !engine::IsFinite(Distance)) Distance = defaults.Distance;
    if (!(FireDuration >= 0.0f) || !engine::IsFinite(FireDuration)) FireDuration = defaults.FireDuration;
    if (!(Error >= 0.0f) || !engine::IsFinite(Error)) Error = defaults.Error;
    if (!engine::IsFinite(ScatteringAngle)) ScatteringAngle = defaults.ScatteringAngle;
    if (!engine::IsFinite(Damage)) Damage = defaults.Damage;
    if (BulletsPerShot < 1) BulletsPerShot = defaults.BulletsPerShot;
    if (!(DamageResponseWaitTime >= 0.0f) || !engine::IsFinite(DamageResponseWaitTime))
        DamageResponseWaitTime = defaults.DamageResponseWaitTime;
    if (!(SecondaryBulletCD >= 0.0f) || !engine::IsFinite(SecondaryBulletCD))
        SecondaryBulletCD = defaults.SecondaryBulletCD;
    if (!engine::IsFinite(SecondaryBulletRate)) SecondaryBulletRate = defaults.SecondaryBulletRate;
}

std::shared_ptr<const game::WeaponInfo> BaseGun::WeaponInfo() const {
    // The table is asked once and a miss is remembered as well, so an unknown WeaponId costs one
    // look-up and then keeps returning null.
    if (!_weaponInfo && !_weaponInfoLooked) {
        _weaponInfoLooked = true;
        const auto& table = GameDataManager::WeaponInfoDic;
        auto it = table.find(WeaponId);
        if (it != table.end()) _weaponInfo = it->second;
    }
    return _weaponInfo;
}

void BaseGun::SetWeaponInfo(std::shared_ptr<const game::WeaponInfo> info) {
    _weaponInfo = std::move(info);
    // Marks the look-up as done, so passing null really means no info and the table is not
    // consulted afterwards.
    _weaponInfoLooked = true;
}

bool BaseGun::AutoScope() const {
    return ScopeInfo != nullptr && Type == WeaponType::Sniper;
}

void BaseGun::SetScopeId(int id) {
    ScopeId = id;
    UpdateScopeInfo();
}

void BaseGun::UpdateScopeInfo() {
    // Dropped first, so an id missing from the table leaves no scope instead of the previous one.
    ScopeInfo.reset();
    auto found = StaticDatas::ScopeInfos.find(ScopeId);
    if (found != StaticDatas::ScopeInfos.end()) ScopeInfo = found->second;
}

// --- life -------------------------------------------------------------------------------------------

void BaseGun::Awake() {
    engine::Node* node = GetNode();
    // The two lists run in parallel: the raw interface pointer is what gets called, and the handle
    // at the same index tells whether its component still exists. Both are emptied first so that a
    // repeated call does not double the notifications.
    _listeners.clear();
    _listenerOwners.clear();
    for (engine::Component* component : node->GetComponents<engine::Component>()) {
        if (auto* listener = dynamic_cast<IGunListener*>(component)) {
            _listeners.push_back(listener);
            _listenerOwners.emplace_back(component);
        }
    }
    Effects = node->GetComponent<GunEffects>();
    _renderers.clear();
    for (engine::Renderer* renderer : node->GetComponentsInChildren<engine::Renderer>(true)) {
        // Renderers disabled at this point are left out, so OnVisible does not switch on something
        // that was off from the start.
        if (renderer->Enabled()) _renderers.emplace_back(renderer);
    }
}

void BaseGun::Start() {
    // The laser beam: the named one, else one on the gun, below it, or beside it under the gun's parent
    // (unless that one belongs to another gun).
    Laser* laser = LaserOverwrite.Get();
    if (!laser) laser = GetComponent<Laser>();
    if (!laser) laser = GetNode()->GetComponentInChildren<Laser>(true);
    if (!laser) {
        if (engine::Node* parent = GetNode()->Parent()) {
            laser = parent->GetComponentInChildren<Laser>(true);
            if (laser && laser->GetComponent<BaseGun>()) laser = nullptr;
        }
    }
    _laser = laser;
    if (engine::Node* bullet = CurrentBullet.Get(); bullet && LoadedBulletsLeft() <= 0)
        bullet->SetActive(false);
    if (IsLaserBullet) {
        if (engine::Node* beam = CurrentLaserBllet.Get()) beam->SetActive(false);
    }
}

void BaseGun::Init() {
    UpdateScopeInfo();
    // The beam is created once, however often Init runs, and sits at the aim node with no offset
    // or turn of its own. OnUnload drops the handle, which lets a later Init build a new one.
    if (IsLaserBullet && LaserBllet && !CurrentLaserBllet) {
        engine::Node* parent = Aim ? Aim.Get() : GetNode();
        engine::Node* beam = LaserBllet->Instantiate(parent);
        beam->SetLocalPosition(glm::vec3(0.0f));
        beam->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        CurrentLaserBllet = beam;
    }
}

void BaseGun::OnUnload() {
    if (engine::Node* beam = CurrentLaserBllet.Get()) engine::Object::Destroy(beam);
    CurrentLaserBllet = nullptr;
}

void BaseGun::OnDestroy() {
    if (engine::Node* beam = CurrentLaserBllet.Get()) engine::Object::Destroy(beam);
}

void BaseGun::NotifySuccessfulHit(Hit hit) {
    SuccessfulyHit.Invoke(hit);
}

// --- requests ----------------------------------------------------------------------------------------

void BaseGun::SetupRaycastThisFrame(glm::vec3 origin, glm::vec3 target) {
    // A request with a point that is not finite is refused whole and the previous aim kept; NaN
    // would otherwise spread into the directions computed from it. Accepted points last until the
    // end of the next Frame.
    if (!engine::IsFinite(origin) || !engine::IsFinite(target)) return;
    _isUsingCustomRaycast = true;
    _customRaycastOrigin = origin;
    _customRaycastTarget = target;
}

void BaseGun::AddErrorThisFrame(float degrees) {
    // Requests add up: 1 and then 2.5 degrees give 3.5 for the frame. Frame sets the sum back to
    // 0.
    if (engine::IsFinite(degrees)) _additionalError += degrees;
}

void BaseGun::SetBaseErrorMultiplierThisFrame(float multiplier) {
    // Unlike the added error, the last call wins; Frame sets it back to 1.
    if (engine::IsFinite(multiplier)) _errorMultiplier = multiplier;
}

void BaseGun::Reset() {
    // With no wait left, the next frame in which time passes may fire. Zeroing the burst timer
    // also means that Frame sends no stop notices for a burst in progress.
    _fireWait = 0.0f;
    _lastFireElaspe = 0.0f;
    _hitWait = 0.0f;
}

// --- notifications -----------------------------------------------------------------------------------

#define GUN_TELL(call)                                           \
    do {                                                         \
        for (std::size_t i_ = 0; i_ < _listeners.size(); ++i_) { \
            if (_listenerOwners[i_]) _listeners[i_]->call;       \
        }                                                        \
    } while (false)

// Listeners are told in the order Awake found them; one whose component has been destroyed since
// is skipped.
void BaseGun::NotifyRechamber() {
    GUN_TELL(OnRechamber());
}

void BaseGun::NotifyEject() {
    GUN_TELL(OnEject());
}

void BaseGun::NotifyPumpStart() {
    GUN_TELL(OnPumpStart());
    OnPumpStart();
}

void BaseGun::NotifyPump() {
    GUN_TELL(OnPump());
    OnPumped();
}

void BaseGun::NotifyMagazineLoadStart() {
    OnMagazineLoadStart();
    GUN_TELL(OnMagazineLoadStart());
    if (engine::Node* mag = CurrentMag.Get()) mag->SetActive(true);
}

void BaseGun::NotifyBulletLoadStart() {
    OnBulletLoadStart();
    GUN_TELL(OnBulletLoadStart());
}

void BaseGun::NotifyMagazineLoadEnd() {
    // The loaded round takes precedence: the magazine is switched on here only when the gun has no
    // bullet object.
    if (engine::Node* bullet = CurrentBullet.Get())
        bullet->SetActive(true);
    else if (engine::Node* mag = CurrentMag.Get())
        mag->SetActive(true);
}

void BaseGun::OnMagazineLoadStart() {
    MagazineLoadStarted.Invoke();
}

void BaseGun::OnBulletLoadStart() {
    BulletLoadStarted.Invoke();
}

void BaseGun::OnPumpStart() {
    PumpStarted.Invoke();
}

void BaseGun::OnPumped() {
    Pumped.Invoke();
}

void BaseGun::OnInvisible() {
    isInvisible = true;
    for (const auto& renderer : _renderers) {
        if (engine::Renderer* r = renderer.Get()) r->SetEnabled(false);
    }
}

void BaseGun::OnVisible() {
    isInvisible = false;
    for (const auto& renderer : _renderers) {
        if (engine::Renderer* r = renderer.Get()) r->SetEnabled(true);
    }
}

// --- queries -----------------------------------------------------------------------------------------

glm::vec3 BaseGun::Origin() const {
    const engine::Node* aim = Aim.Get();
    return (aim ? aim : GetNode())->Position();
}

glm::vec3 BaseGun::Direction() const {
    const engine::Node* aim = Aim.Get();
    return (aim ? aim : GetNode())->Forward();
}

glm::vec3 BaseGun::RaycastOrigin() const {
    // Custom aim replaces both ends of the ray, so the shot can follow a line that does not start
    // at the gun.
    return _isUsingCustomRaycast ? _customRaycastOrigin : Origin();
}

glm::vec3 BaseGun::RaycastTarget() const {
    return _isUsingCustomRaycast ? _customRaycastTarget : Origin() + Direction() * Distance;
}

glm::vec3 BaseGun::SecondaryOrigin() const {
    // The secondary aim node wins even over custom aim; without it the secondary shot starts where
    // the primary does.
    if (const engine::Node* aim = SecondaryAim.Get()) return aim->Position();
    return RaycastOrigin();
}

glm::vec3 BaseGun::RaycastSecondaryTarget() const {
    // Uses the primary direction, so without custom aim the two lines run parallel.
    return _isUsingCustomRaycast ? _customRaycastTarget : SecondaryOrigin() + Direction() * Distance;
}

engine::Renderer* BaseGun::Renderer() const {
    return GetNode()->GetComponent<engine::Renderer>();
}

Actor* BaseGun::holderActor() const {
    CharacterMotor* motor = Character.Get();
    return motor ? motor->Actor() : nullptr;
}

engine::Node* BaseGun::getHealthTarget(engine::Node* node) {
    for (engine::Node* at = node; at; at = at->Parent()) {
        // The nearest object with health decides: if that one is dead the result is null, even
        // when an ancestor further up is alive.
        if (CharacterHealth* health = CharacterHealth::Get(at)) return health->Health > 0.0f ? at : nullptr;
    }
    return nullptr;
}

engine::RaycastHit BaseGun::Raycast(glm::vec3 origin, glm::vec3 direction, bool& isFriend, bool friendCheck,
                                    bool ignoreShield) {
    // For a positive Distance this starts above the longest hit the query can return, then shrinks
    // to the nearest hit accepted, so the results need not be sorted.
    float closest = Distance * 10.0f;
    float minimum = 0.0f;
    // A custom ray may start behind the gun, and what lies between there and the gun must not stop
    // the shot. With the start 3 units away, hits at 2.5 or nearer are skipped; at 0.5 or less the
    // full distance is used.
    if (_isUsingCustomRaycast) {
        minimum = glm::distance(Origin(), _customRaycastOrigin);
        if (minimum > 0.5f) minimum -= 0.5f;
    }
    isFriend = false;
    const Layers& layers = Layers::Get();
    const int count = engine::Physics::RaycastNonAlloc(origin, direction, _hits, Distance,
                                                       static_cast<uint32_t>(layers.InputAimLayerMasks),
                                                       engine::QueryTriggers::Collide);
    CharacterMotor* motor = Character.Get();
    const engine::Node* self = motor ? motor->GetNode() : nullptr;
    engine::RaycastHit kept;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = _hits[static_cast<std::size_t>(i)];
        engine::Node* object = hit.GetNode();
        if (!object) continue;
        // The holder's own colliders, at any depth below its object, never count; a gun without a
        // holder filters nothing here.
        if (self && (object == self || object->IsChildOf(*self))) continue;
        if (ignoreShield && object->Layer() == layers.ShieldLayer) continue;
        if (!(minimum < hit.distance && hit.distance < closest)) continue;
        bool canCheckFriend = false;
        // Solid colliders count unless their health is not registering hits. Triggers count only
        // as body parts or as bullet shields; other trigger volumes let the ray through.
        if (!hit.collider->IsTrigger()) {
            if (CharacterHealth* health = CharacterHealth::Get(object); health && !health->IsRegisteringHits)
                continue;
            canCheckFriend = _isIgnoringSelf || _hasFireCondition;
        } else if (BodyPartHealth::Contains(object)) {
            canCheckFriend = _isIgnoringSelf || _hasFireCondition;
        } else {
            if (!BulletShield::Contains(object)) continue;
            // Lets shots out from behind a shield. Forward (0, 0, 1) with normal (0, 0, -1) gives
            // -1 and is skipped; a hit on the edge gives about 0 and still counts.
            if (glm::dot(object->Forward(), hit.normal) < -0.2f) continue;
        }
        if (canCheckFriend && friendCheck) {
            // A dead owner comes back as null and so is not taken for a friend: a body in the line
            // does not hold back fire.
            engine::Node* owner = getHealthTarget(object);
            Actor* ownerActor = owner ? Actors::Get(owner) : nullptr;
            isFriend = (_isIgnoringSelf && owner && owner == self) ||
                       (_hasFireCondition && ownerActor && ownerActor->Side == _fireConditionSide);
        }
        kept = hit;
        closest = hit.distance;
    }
    return kept;
}

engine::RaycastHit BaseGun::Raycast() {
    bool isFriend = false;
    const glm::vec3 origin = RaycastOrigin();
    const glm::vec3 toward = RaycastTarget() - origin;
    const float length = glm::length(toward);
    // If target and origin coincide there is nothing to normalise, so the gun's own direction
    // steps in and a division by zero is avoided.
    const glm::vec3 direction = length > 0.0f ? toward / length : Direction();
    return Raycast(origin, direction, isFriend, false, false);
}

engine::Node* BaseGun::FindCurrentAimedTarget() {
    return Raycast().GetNode();
}

engine::Node* BaseGun::FindCurrentAimedHealthTarget() {
    engine::Node* object = FindCurrentAimedTarget();
    return object ? getHealthTarget(object) : nullptr;
}

bool BaseGun::CheckHitFriend() {
    bool isFriend = false;
    const glm::vec3 origin = RaycastOrigin();
    const glm::vec3 toward = RaycastTarget() - origin;
    const float length = glm::length(toward);
    const glm::vec3 direction = length > 0.0f ? toward / length : Direction();
    // Casts without the aim error, so it answers for the intended line; fire makes its own check
    // along the deviated one. The answer stays false while neither _isIgnoringSelf nor
    // _hasFireCondition is set.
    Raycast(origin, direction, isFriend, true, false);
    return isFriend;
}

// --- firing ------------------------------------------------------------------------------------------

glm::vec3 BaseGun::aimedDirection(glm::vec3 origin, glm::vec3 target) const {
    glm::vec3 forward = target - origin;
    const float length = glm::length(forward);
    forward = length > 0.0f ? forward / length : Direction();
    // The error is the full width in degrees: an Error of 2 with multiplier 1.5 and 1 degree added
    // gives 4, so each of the two angles is first drawn from -2 to 2.
    const float e = _additionalError + Error * _errorMultiplier;
    const float h = e / 2.0f;
    float x = engine::Random::Range(-h, h);
    float y = engine::Random::Range(-h, h);
    // Near the vertical the usual up axis is almost parallel to forward and their cross product
    // too short to give a usable right axis, so z takes over.
    const glm::vec3 up = (forward.y > 0.99f || forward.y < -0.99f) ? glm::vec3(0.0f, 0.0f, 1.0f) : kUp;
    const glm::vec3 right = glm::cross(up, forward);
    if (h > 0.1f && x * x + y * y >= h * h) {
        const float l = std::sqrt(x * x + y * y);
        const float r1 = engine::Random::Range(-1.0f, 1.0f);
        const float r2 = engine::Random::Range(-1.0f, 1.0f);
        x = r1 * x / (h * l);
        y = r2 * y / (h * l);
    }
    if (x == 0.0f && y == 0.0f) return forward;
    const glm::quat turn = engine::Quat::AngleAxis(x, glm::normalize(right)) * engine::Quat::AngleAxis(y, up);
    return glm::normalize(turn * forward);
}

void BaseGun::damageOf(float& damage, float& addition) const {
    CharacterMotor* motor = Character.Get();
    damage = Damage * (motor ? motor->DamageMultiplier : 1.0f);
    addition = 0.0f;
    Actor* actor = holderActor();
    if (!actor || !actor->IsPlayer()) return;
    const EffectInfluenceData& buffs = *GameWorld::CurrentInfluences().BuffProperty;
    // Must run before the round is consumed, because both bullet bonuses look at what is loaded
    // now. The bonuses add up; Overdraft at a health fraction of 0.3 adds 0.7.
    if (buffs.FirstBullet && IsFullyLoaded())
        addition += static_cast<float>(StaticDatas::FirstBulletDamageFactor);
    if (buffs.LastBullet && LoadedBulletsLeft() == 1)
        addition += static_cast<float>(StaticDatas::LastBulletDamageFactor);
    if (buffs.Overdraft) addition += 1.0f - actor->HealthFraction();
}

Hit BaseGun::buildHit(glm::vec3 point, glm::vec3 direction, float damage, float addition,
                      engine::Node* target, HitType type) const {
    const std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    CharacterMotor* motor = Character.Get();
    Actor* actor = holderActor();
    Hit hit;
    hit.Position = point;
    // Points back along the shot rather than out of the surface that was struck.
    hit.Normal = -direction;
    hit.Damage = damage;
    hit.AdditionFactor = addition;
    hit.Attacker = motor ? motor->GetNode() : nullptr;
    hit.Target = target;
    hit.Type = type;
    hit.ReactionDelay = DamageResponseWaitTime;
    hit.Effects = Effects;
    hit.Pow = 5.0f;
    hit.Radius = 0.1f;
    hit.IsExplosion = false;
    hit.IsAreaOfEffect = false;
    hit.WeaponPowerType = info ? GameHelper::GetWeaponPowerType(*info) : WeaponPowerType::None;
    if (actor && actor->ActorBuffManager) {
        for (int id : actor->ActorBuffManager->GetAttachedBuffIds()) hit.BuffIds.push_back(id);
    }
    if (info) {
        for (int id : info->BuffIds) hit.BuffIds.push_back(id);
        hit.WeaponFeatureMask = info->FeatureMask;
    }
    hit.IsFirstBullet = IsFullyLoaded();
    hit.IgnoreHitAnim = hit.IgnoreHitDamage = info && info->IgnoreHitDamage;
    return hit;
}

void BaseGun::setUpProjectile(engine::Node* instance, const std::shared_ptr<const engine::Template>& prefab,
                              const Hit& hit, engine::Collider* hitCollider) {
    // An instance with a ProjectileScript is handed the hit, with owner and weapon info in place
    // before Init runs. Without one the hit goes straight to the collider the ray found, or
    // nowhere when it found none.
    if (auto* projectile = instance->GetComponent<ProjectileScript>()) {
        Actor* actor = holderActor();
        projectile->WeaponInfo = WeaponInfo();
        projectile->Owner = actor;
        projectile->GroupId = actor ? actor->GroupId : 0;
        projectile->OriginPrefab = prefab;
        projectile->Init(hit);
    } else if (hitCollider) {
        hitCollider->GetNode()->SendMessage("OnHit", hit);
    }
}

void BaseGun::adjustLaser() {
    Laser* laser = _laser.Get();
    if (!laser) return;
    bool isFriend = false;
    const glm::vec3 origin = Origin();
    const glm::vec3 direction = Direction();
    // Uses the gun's own line, without error or custom aim; the beam ends at full Distance when
    // nothing is struck.
    engine::RaycastHit found = Raycast(origin, direction, isFriend, false, false);
    laser->Setup(origin, found.collider ? found.point : origin + direction * Distance);
}

engine::Node* BaseGun::launch(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 at,
                              glm::vec3 point) {
    glm::vec3 toward = point - at;
    const glm::quat rotation = glm::length(toward) > 0.0f ? engine::Quat::LookRotation(glm::normalize(toward))
                                                          : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    engine::Node* instance = prefab->Instantiate(at, rotation);
    ClearTrails(instance);
    return instance;
}

bool BaseGun::fire(float delay, bool consume, int index, int totalCount) {
    (void)delay;
    const glm::vec3 origin = _isUsingCustomRaycast ? _customRaycastOrigin : Origin();
    glm::vec3 direction = aimedDirection(origin, RaycastTarget());
    if (Scattering) {
        // The index runs from 1 to totalCount: five rays over 30 degrees turn by -9, -3, 3, 9 and
        // 15. The casts matter, as integer division would give 0 for all but the last.
        const float angle =
            (static_cast<float>(index) / static_cast<float>(totalCount) - 0.5f) * ScatteringAngle;
        direction = engine::Quat::AngleAxis(angle, kUp) * direction;
    }
    bool isFriend = false;
    engine::RaycastHit found = Raycast(origin, direction, isFriend, true, false);
    CharacterMotor* motor = Character.Get();
    if (motor) motor->KeepAiming();
    // Holds fire: no damage is computed and no round consumed, and the false result lets Frame
    // treat a volley of such rays as empty.
    if (isFriend) {
        _hasJustFired = true;
        return false;
    }
    float damage = 0.0f;
    float addition = 0.0f;
    damageOf(damage, addition);
    glm::vec3 point = found.point;
    if (consume) Consume();
    // A miss still needs an end point for the projectile to head for: full Distance along the ray.
    if (!found.collider) point = origin + direction * Distance;
    const std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();

    // The blast happens at the gun's own position, so the ray has served only to check for
    // friends. Without weapon info its radius and force are 0.
    if (Type == WeaponType::Explosive) {
        if (WhiteScreen) EventDispatcher::TriggerEvent(Texts::EventGrenadeWhiteScreen);
        Hit blast;
        blast.Damage = damage;
        // The blast names the gun's own object as its attacker.
        blast.Attacker = GetNode();
        blast.IsFirstBullet = IsFullyLoaded();
        blast.IgnoreHitAnim = blast.IgnoreHitDamage = info && info->IgnoreHitDamage;
        GameHelper::DoExplosion(GetNode()->Position(), info ? info->ExplodeRadius : 0.0f,
                                info ? info->ExplodeForce : 0.0f, info.get(), holderActor(), blast);
        _hasJustFired = true;
        return true;
    }

    Hit hit = buildHit(point, direction, damage, addition, found.GetNode(), HitTypeOf(Type));

    // Projectiles start at the gun even when custom aim starts the ray elsewhere, and turn toward
    // the point that ray found, so they converge on what was aimed at.
    if (Bullet && !IsLaserBullet) {
        engine::Node* instance = launch(Bullet, Origin(), point);
        setUpProjectile(instance, Bullet, hit, found.collider);
        if (auto* wormhole = instance->GetComponent<PropWormhole>())
            wormhole->Init(motor ? motor->GetNode() : nullptr);
        instance->SetActive(true);
        if (engine::Node* bullet = CurrentBullet.Get()) bullet->SetActive(false);
        _hasJustFired = true;
        return true;
    }

    if (!found.collider) {
        _hasJustFired = true;
        return true;
    }
    // The second ray skips the shield layer and so finds what stands behind the shield, or
    // nothing, in which case no OnHit is sent.
    if (PiercesShields(info.get())) found = Raycast(origin, direction, isFriend, true, true);
    if (found.collider) found.collider->GetNode()->SendMessage("OnHit", hit);
    _hasJustFired = true;
    return true;
}

bool BaseGun::secondaryFire(float delay, bool consume) {
    (void)delay;
    if (!SecondaryBullet) return false;
    // The time is stamped further down, once the roll has succeeded and no friend is in line, so a
    // failed try does not start the cooldown. With a cooldown of 2, a shot at 10 blocks further
    // ones until 12.
    if (GameHelper::GameTime() - lastSecondaryFireTime < SecondaryBulletCD) return false;
    if (engine::Random::Value() > SecondaryBulletRate) return false;
    const glm::vec3 origin = SecondaryOrigin();
    const glm::vec3 direction = aimedDirection(origin, RaycastSecondaryTarget());
    bool isFriend = false;
    engine::RaycastHit found = Raycast(origin, direction, isFriend, true, false);
    if (isFriend) return false;
    lastSecondaryFireTime = GameHelper::GameTime();
    float damage = 0.0f;
    float addition = 0.0f;
    damageOf(damage, addition);
    if (consume) SecondaryConsume();
    const glm::vec3 point = found.collider ? found.point : origin + direction * Distance;
    Hit hit = buildHit(point, direction, damage, addition, found.GetNode(), HitTypeOf(SecondaryType));
    engine::Node* instance = launch(SecondaryBullet, origin, point);
    if (instance->GetComponent<ProjectileScript>()) {
        setUpProjectile(instance, SecondaryBullet, hit, nullptr);
    } else if (found.collider) {
        if (PiercesShields(WeaponInfo().get())) found = Raycast(origin, direction, isFriend, true, true);
        if (found.collider) found.collider->GetNode()->SendMessage("OnHit", hit);
    }
    instance->SetActive(true);
    return true;
}

// --- the frame ---------------------------------------------------------------------------------------

void BaseGun::UpdateManually() {
    // Tells the next LateUpdate that the holder has taken over, so the gun does not count its
    // waits down a second time there.
    _hasManuallyUpdated = true;
    if (!_hasUpdatedThisFrame) Frame();
}

void BaseGun::LateUpdate() {
    if (!GameWorld::Instance || GameWorld::Instance->IsSuspended) return;
    if (_hasManuallyUpdated) {
        // The holder's motor has run this frame's update already.
        _hasManuallyUpdated = false;
        _hasUpdatedThisFrame = false;
        return;
    }
    _hasUpdatedThisFrame = true;
    Frame();
}

void BaseGun::Frame() {
    _hasJustFired = false;
    const float dt = GameHelper::deltaTime();
    CharacterMotor* holder = Character.Get();
    // A request made during the wait is kept: _isGoingToFire is cleared after a volley, whereas
    // _isFiringOnNextUpdate is dropped at the end of each Frame.
    if (_isGoingToFire) _isFiringOnNextUpdate = true;
    if (_hitWait >= 0.0f) _hitWait -= dt;
    _fireWait -= dt;

    if (_isFiringOnNextUpdate && _isAllowed && _fireWait < 0.0f) {
        Actor* actor = holderActor();
        const float rate = Rate * (actor ? actor->AttackRateFactor() : 1.0f);
        // A rate that is not above zero fires nothing (an endless catch-up otherwise).
        if (rate > 0.0f && engine::IsFinite(rate)) {
            const float interval = 1.0f / rate;
            float delay = 0.0f;
            bool anyFired = false;
            bool secondary = false;
            const bool perRay = !ConsumeSingleBulletPerShot;
            // Catches up on long frames. At 10 shots a second a wait of -0.25 fires three volleys,
            // with delays 0, 0.1 and 0.2, and leaves 0.05; a wait of -0.016 fires one and leaves
            // 0.084.
            while (_fireWait < 0.0f) {
                bool primary = false;
                // Stops early when the rounds run out: with one round per ray, 3 loaded and 8 rays
                // per shot, 3 rays are fired. With ConsumeSingleBulletPerShot all 8 fly and
                // Consume is called once below.
                for (int i = 1; i <= BulletsPerShot && LoadedBulletsLeft() > 0; ++i) {
                    primary |= fire(delay, perRay, i, BulletsPerShot);
                    secondary |= secondaryFire(delay, perRay);
                }
                if (ConsumeSingleBulletPerShot) {
                    if (primary) Consume();
                    if (secondary) SecondaryConsume();
                }
                // One ray that fired is enough for the volley to count; an empty magazine or a
                // friend in every line ends in the empty branch.
                if (primary) {
                    GUN_TELL(OnFire(delay));
                    Fired.Invoke();
                    if (holder) {
                        if (PumpAfterFire) holder->InputPump(0.1f);
                        holder->InputRecoil(Recoil.Vertical, Recoil.Horizontal);
                        ThirdPersonCamera::Shake(holder, Recoil.ShakeIntensity, Recoil.ShakeTime);
                        if (actor && actor->IsPlayer()) {
                            EventDispatcher::TriggerEvent(Texts::EventDoFire);
                            ShakeManager::LightShake();
                        }
                    }
                    anyFired = true;
                } else {
                    GUN_TELL(OnEmptyFire());
                    EmptyFire.Invoke();
                }
                delay += interval;
                _isGoingToFire = false;
                // Advances even after an empty volley; without it the loop would not end.
                _fireWait += interval;
            }
            if (anyFired) {
                // A burst starts once the previous one has run out, so with a FireDuration of 0.2
                // and an interval of 0.1 held fire gives one start. ShootType Once announces each
                // frame that fired.
                if (_lastFireElaspe <= 0.0f || ShootType == game::ShootType::Once) {
                    if (holder) holder->NotifyStartGunFire(this);
                    FireStarted.Invoke();
                    if (IsLaserBullet) {
                        if (engine::Node* beam = CurrentLaserBllet.Get()) beam->SetActive(true);
                    }
                }
                _lastFireElaspe = FireDuration;
                if (engine::Node* barrel = Barrel.Get()) barrel->LookAt(RaycastTarget());
                if (holder) ++holder->FiredCount;
            }
        }
    }

    if (_lastFireElaspe > 0.0f) {
        _lastFireElaspe -= engine::Time::DeltaTime();
        if (_lastFireElaspe < 0.0f) {
            _lastFireElaspe = 0.0f;
            GUN_TELL(OnCeaseFire());
            if (holder) holder->NotifyStopGunFire(this);
            FireStopped.Invoke();
            if (IsLaserBullet) {
                if (engine::Node* beam = CurrentLaserBllet.Get()) beam->SetActive(false);
            }
        }
    }

    if (IsLaserBullet) {
        // Done before the custom aim is dropped below, so the beam follows the same target as the
        // shots.
        if (engine::Node* beam = CurrentLaserBllet.Get(); beam && beam->ActiveSelf())
            beam->LookAt(RaycastTarget());
    }

    _isFiringOnNextUpdate = false;
    // Dropped before adjustLaser, whose ray starts at the gun: left on, the minimum distance in
    // Raycast would hide near objects from the laser.
    _isUsingCustomRaycast = false;
    // Idle time is not saved up: without this, a gun unused for 3 seconds at 10 shots a second
    // would release about 30 volleys at once.
    if (_fireWait < 0.0f) _fireWait = 0.0f;
    if (Laser* laser = _laser.Get(); laser && holder) {
        // The laser is kept up to date even at alpha 0, so it is in place when zooming begins.
        laser->Alpha = holder->IsZooming() ? 1.0f : 0.0f;
        adjustLaser();
    }
    // A caller that wants lasting error must ask again before each Frame.
    _additionalError = 0.0f;
    _errorMultiplier = 1.0f;
}

#undef GUN_TELL

}  // namespace game
