/*
 * Takes a thrown explosive from arming to blast. Arming and flying are separate states, set by
 * Activate and Fly and both advanced by Update, so a grenade can fly before its fuse runs. The
 * fuse, a nearby enemy and a shot all end in Explode, which passes the characters it reaches to
 * Apply and then destroys the node. Armed, enabled grenades share one static list of raw pointers,
 * kept in step by the enable and disable callbacks, and the overlap queries share one static
 * buffer.
 */
#include "game/combat/Grenade.h"

#include <algorithm>
#include <array>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Alert.h"
#include "game/combat/CombatFields.h"
#include "game/combat/GrenadePath.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/DataEnums.h"
#include "game/data/GameDataManager.h"
#include "game/data/WeaponInfo.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

constexpr const char* kType = "Grenade";

/// The grenades' overlap queries: one buffer for every grenade, filled and read within one call.
std::array<engine::Collider*, 256>& QueryBuffer() {
    // Every call returns the same array, so results must be used or copied before anything that
    // could start another blast.
    static std::array<engine::Collider*, 256> buffer{};
    return buffer;
}

}  // namespace

std::vector<Grenade*>& Grenade::GrenadeList() {
    static std::vector<Grenade*> list = [] {
        std::vector<Grenade*> reserved;
        reserved.reserve(64);
        return reserved;
    }();
    return list;
}

// Each template field needs a line here: a new one left out would silently fall back to its
// default in copies. A copied _inList would claim a place in the list that the copy's own pointer
// doesn't have.
Grenade::Grenade(const Grenade& other) : engine::ComponentOf<Grenade>(other) {
    WeaponId = other.WeaponId;
    WhiteScreen = other.WhiteScreen;
    Explosion = other.Explosion;
    ExplosionPreviewRadius = other.ExplosionPreviewRadius;
    ExplosionRadius = other.ExplosionRadius;
    CenterDamage = other.CenterDamage;
    IgnorePlayerDamage = other.IgnorePlayerDamage;
    Bounciness = other.Bounciness;
    Timer = other.Timer;
    ShakeDuration = other.ShakeDuration;
    ShakeIntensity = other.ShakeIntensity;
    ExplosionPreview = other.ExplosionPreview;
    PreviewTime = other.PreviewTime;
    ExplosionForce = other.ExplosionForce;
    ExplodeOnCollision = other.ExplodeOnCollision;
    WeaponInfo = other.WeaponInfo;
    // A copy starts a life of its own: not activated, not flying, outside the list, without preview.
}

Actor* Grenade::Attacker() const {
    return _attacker.Get();
}

void Grenade::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "WeaponId", WeaponId);
    engine::FieldReader::Read(fields, "WhiteScreen", WhiteScreen);
    engine::FieldReader::Read(fields, "Explosion", Explosion);
    CombatFields::AtLeast(fields, kType, "ExplosionPreviewRadius", ExplosionPreviewRadius, 0.0f);
    CombatFields::AtLeast(fields, kType, "ExplosionRadius", ExplosionRadius, 0.0f);
    // Damage, shake intensity and force are given no lower bound, unlike the radii and times.
    CombatFields::Finite(fields, kType, "CenterDamage", CenterDamage);
    engine::FieldReader::Read(fields, "IgnorePlayerDamage", IgnorePlayerDamage);
    CombatFields::Range(fields, kType, "Bounciness", Bounciness, 0.0f, 1.0f);
    CombatFields::AtLeast(fields, kType, "Timer", Timer, 0.0f);
    CombatFields::AtLeast(fields, kType, "ShakeDuration", ShakeDuration, 0.0f);
    CombatFields::Finite(fields, kType, "ShakeIntensity", ShakeIntensity);
    engine::FieldReader::Read(fields, "ExplosionPreview", ExplosionPreview);
    CombatFields::AtLeast(fields, kType, "PreviewTime", PreviewTime, 0.0f);
    CombatFields::Finite(fields, kType, "ExplosionForce", ExplosionForce);
    engine::FieldReader::Read(fields, "ExplodeOnCollision", ExplodeOnCollision);
}

void Grenade::Start() {
    // find leaves the table untouched on a missing id, where operator[] would add an empty entry.
    // Explode and Apply both handle a null record.
    auto found = GameDataManager::WeaponInfoDic.find(WeaponId);
    WeaponInfo = found != GameDataManager::WeaponInfoDic.end() ? found->second : nullptr;
}

void Grenade::OnEnable() {
    if (_isActivated && !_inList) {
        GrenadeList().push_back(this);
        _inList = true;
    }
}

void Grenade::OnDisable() {
    // The preview has no parent, so it would outlive the grenade unless removed here.
    destroyPreview();
    if (_inList) {
        auto& list = GrenadeList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        _inList = false;
    }
}

void Grenade::OnDestroy() {
    // OnDisable ran when the grenade was enabled; a disabled one is no longer listed.
    if (_inList) OnDisable();
}

void Grenade::becomeActivated() {
    // Must be cleared, or Update would arm the grenade again on each frame and reset the fuse to
    // Timer every time.
    _isActivating = false;
    _isActivated = true;
    _timer = Timer;
    // A disabled grenade is armed but stays unlisted until OnEnable adds it.
    if (!_inList && IsActiveAndEnabled()) {
        GrenadeList().push_back(this);
        _inList = true;
    }
}

void Grenade::Activate(float delay, Actor* attacker) {
    // Written as a negated test so that a NaN delay arms at once, as zero and negative delays do;
    // a plain <= would send NaN into a countdown that never ends.
    if (!(delay > engine::Mathf::Epsilon)) {
        becomeActivated();
    } else {
        _isActivating = true;
        _activateTimer = delay;
    }
    _attacker = attacker;
}

void Grenade::Fly(glm::vec3 origin, glm::vec3 velocity, float gravity) {
    // Refused before anything is changed, since one NaN or infinity would spread through the later
    // steps of the path.
    if (!engine::IsFinite(origin) || !engine::IsFinite(velocity) || !engine::IsFinite(gravity)) return;
    _isFlying = true;
    engine::Node* node = GetNode();
    node->SetPosition(origin);
    node->SetLayer(Layers::Get().MissileLayer);
    if (auto* sphere = GetComponent<engine::SphereCollider>()) {
        sphere->SetCenter(glm::vec3(0.0f));
        sphere->SetRadius(0.5f);
    }
    // The marker is a child of the grenade, so it travels along; the reset clears any offset, turn
    // or scale its template brings.
    if (engine::Node* marker = engine::TemplateLibrary::Instantiate(Texts::GrenadeTipsPath, node)) {
        marker->SetLocalPosition(glm::vec3(0.0f));
        marker->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        marker->SetLocalScale(glm::vec3(1.0f));
    }
    _velocity = velocity;
    _gravity = gravity;
    if (GameWorld* world = GameWorld::Instance) world->FlyingGrenade.emplace_back(node);
}

void Grenade::OnHit() {
    Explode();
}

void Grenade::destroyPreview() {
    if (engine::Node* preview = _preview.Get()) engine::Object::Destroy(preview);
    _preview.Reset();
}

void Grenade::updatePreview() {
    // PreviewTime counts from the start of the fuse: with Timer 3 and PreviewTime 1 the preview
    // shows once _timer drops below 2, so for about the last two seconds. Zero shows it as soon as
    // the fuse has run down at all.
    if (_timer >= Timer - PreviewTime) {
        destroyPreview();
        return;
    }
    engine::Node* preview = _preview.Get();
    if (!preview && ExplosionPreview) {
        preview = ExplosionPreview->Instantiate();
        if (preview) {
            preview->SetParent(nullptr, true);
            preview->SetActive(true);
            _preview = preview;
        }
    }
    if (preview) {
        // The scale is a diameter: radius 5 gives 10, which fits a model one unit across.
        preview->SetLocalScale(glm::vec3(ExplosionPreviewRadius * 2.0f));
        preview->SetPosition(GetNode()->Position());
    }
}

// Reads the buffer in place because no hit is sent from this loop. When there is no attacker, any
// living, active character counts as an enemy.
bool Grenade::enemyWithinRadius() {
    auto& buffer = QueryBuffer();
    const int count = engine::Physics::OverlapSphereNonAlloc(
        GetNode()->Position(), ExplosionRadius, buffer,
        static_cast<uint32_t>(Layers::Get().CharacterLayerMasks), engine::QueryTriggers::Ignore);
    const Actor* attacker = _attacker.Get();
    for (int i = 0; i < count; ++i) {
        engine::Node* node = buffer[static_cast<size_t>(i)]->GetNode();
        if (!node || !node->ActiveInHierarchy()) continue;
        const Actor* actor = node->GetComponent<Actor>();
        if (!actor || !actor->IsAlive()) continue;
        if (attacker && actor->GroupId == attacker->GroupId) continue;
        return true;
    }
    return false;
}

void Grenade::Update() {
    const float dt = engine::Time::DeltaTime();
    if (_isActivating) {
        _activateTimer -= dt;
        if (_activateTimer < engine::Mathf::Epsilon) becomeActivated();
    }
    // Not an else: a delay that ends in this frame also starts the fuse in it, so with Timer 3 and
    // a 0.02 s frame _timer is already 2.98 afterwards.
    if (_isActivated) {
        if (_timer >= engine::Mathf::Epsilon) _timer -= dt;
        updatePreview();
        // A fuse of zero explodes here, in the first update after arming, not inside Activate.
        if (_timer < engine::Mathf::Epsilon) {
            Explode();
            return;
        }
    }
    if (_isFlying) {
        engine::Node* node = GetNode();
        glm::vec3 position = node->Position();
        // Step changes both position and _velocity; the velocity carries over to the next frame.
        GrenadePath::Step(dt, _gravity, Bounciness, position, _velocity);
        node->SetPosition(position);
        if (!_hasExploded && ExplodeOnCollision && enemyWithinRadius()) Explode();
    }
}

void Grenade::Explode() {
    if (_hasExploded || !_isActivated) return;
    engine::Node* node = GetNode();
    const glm::vec3 center = node->Position();
    ThirdPersonCamera::Shake(center, ShakeIntensity, ShakeDuration);
    // Set before hits go out: a chain reaction that reaches this grenade again returns at the
    // guard above instead of recursing.
    _hasExploded = true;
    Actor* attacker = _attacker.Get();
    if (Explosion) {
        // The blast's alert (when the template carries one) names the thrower as its generator. An active
        // copy makes its noise as it wakes inside Instantiate, so the generator goes onto the template's
        // own alert for the copy, and the template gets its old one back: a later blast of the same
        // template by someone else is not credited to this thrower.
        Alert* alert = Explosion->Prototype().GetComponent<Alert>();
        ComponentHandle<Actor> previous;
        if (alert) {
            previous = alert->Generator;
            alert->Generator = attacker;
        }
        engine::Node* effect = Explosion->Instantiate(center, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (alert) alert->Generator = previous;
        if (effect) effect->SetActive(true);
    }

    // The blast hands out from its own copy: a hit may set off another blast that refills the buffer.
    auto& buffer = QueryBuffer();
    const int count = engine::Physics::OverlapSphereNonAlloc(
        center, ExplosionRadius, buffer, static_cast<uint32_t>(Layers::Get().CharacterLayerMasks));
    std::array<engine::Handle<engine::Collider>, 256> targets;
    for (int i = 0; i < count; ++i) targets[static_cast<size_t>(i)] = buffer[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = targets[static_cast<size_t>(i)].Get();
        if (!collider || collider->IsTrigger()) continue;
        engine::Node* target = collider->GetNode();
        // Each character is reached through its main collider, the one carrying its actor; body-part
        // colliders and colliders without an actor (barrels, props) are left alone.
        Actor* actor = target ? target->GetComponent<Actor>() : nullptr;
        if (!actor) continue;
        const glm::vec3 closest = collider->ClosestPoint(center);
        const float d = glm::length(center - closest);
        // Measured to the nearest point of the collider, not to the node's origin. With radius
        // 4.5, a distance of 4.4 counts and 4.5 does not; the negated test also drops NaN.
        if (!(d < ExplosionRadius)) continue;
        glm::vec3 normal;
        // The normal points from the surface to the blast, and d is reused as the divisor. When
        // the two points coincide that would divide by zero, so the direction from the target's
        // origin stands in, or zero if that vanishes too.
        if (d > engine::Mathf::Epsilon) {
            normal = (center - closest) / d;
        } else {
            const glm::vec3 away = closest - target->Position();
            normal = glm::dot(away, away) > 0.0f ? glm::normalize(away) : glm::vec3(0.0f);
        }
        // This spares the thrower too; without an attacker no group is spared.
        if (attacker && actor->GroupId == attacker->GroupId) continue;
        Apply(target, closest, normal);
        attacker = _attacker.Get();
    }

    if (WhiteScreen) EventDispatcher::TriggerEvent(Texts::EventGrenadeWhiteScreen);
    attacker = _attacker.Get();
    if (attacker && attacker->ActorBuffManager) {
        Hit hit;
        hit.Position = center;
        hit.Attacker = attacker->GetNode();
        hit.Type = static_cast<HitType>(0);
        static const std::vector<int> kNoBuffs;
        const std::vector<int>& ids = WeaponInfo ? WeaponInfo->BuffIds : kNoBuffs;
        attacker->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnThrowItemExplode, ids,
                                                attacker->GetNode(), hit, false);
    }
    // Done before Destroy, while the handle can still be matched to the node.
    if (GameWorld* world = GameWorld::Instance) {
        auto& flying = world->FlyingGrenade;
        flying.erase(
            std::remove_if(flying.begin(), flying.end(),
                           [node](const engine::Handle<engine::Node>& h) { return h.Get() == node; }),
            flying.end());
    }
    engine::Object::Destroy(node);
}

void Grenade::Apply(engine::Node* target, glm::vec3 closestPoint, glm::vec3 normal) {
    Actor* attacker = _attacker.Get();
    // The thrower decides the damage. With CenterDamage 150, a player with 40 attack gives 150 +
    // 40 = 190, or 150 with IgnorePlayerDamage; an enemy's or friend's own figure replaces
    // CenterDamage outright. No attacker, or another group, leaves 150.
    float damage = CenterDamage;
    if (attacker) {
        if (attacker->IsPlayer())
            damage = CenterDamage + (IgnorePlayerDamage ? 0.0f : attacker->GetPlayerAttackWithoutWeapon());
        else if (attacker->GroupId == Layers::GroupEnemyId)
            damage = attacker->GetEnemyDamage();
        else if (attacker->GroupId == Layers::GroupPlayerId)
            damage = attacker->GetFriendDamage();
    }
    Hit hit;
    hit.Position = closestPoint;
    hit.Normal = normal;
    hit.Damage = damage;
    hit.AdditionFactor = 0.0f;
    if (attacker) hit.Attacker = attacker->GetNode();
    hit.Target = target;
    hit.Type = HitType::Explosion;
    hit.ReactionDelay = 0.0f;
    hit.Pow = ExplosionForce;
    hit.Radius = ExplosionRadius;
    hit.IsExplosion = true;
    hit.IsAreaOfEffect = true;
    hit.WeaponPowerType = WeaponPowerType::None;
    if (attacker && attacker->ActorBuffManager)
        for (int id : attacker->ActorBuffManager->GetAttachedBuffIds()) hit.BuffIds.push_back(id);
    if (WeaponInfo) {
        for (int id : WeaponInfo->BuffIds) hit.BuffIds.push_back(id);
        hit.WeaponFeatureMask = WeaponInfo->FeatureMask;
        hit.IgnoreHitAnim = WeaponInfo->IgnoreHitDamage;
        hit.IgnoreHitDamage = WeaponInfo->IgnoreHitDamage;
    }
    hit.IsFirstBullet = false;
    target->SendMessage("OnHit", hit);
}

}  // namespace game
