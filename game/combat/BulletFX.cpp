/*
 * Moves a projectile, finds what it touches and turns contacts into damage, effects and its own
 * end. `DoFixedUpdate` drives it: a ray along the step finds contacts in flight, then a timed
 * overlap round tests the bullet's spheres. Both feed `CheckAttackDamage`, which separates scene
 * from actors; `doEntityDamage` filters the actor and `doDamage` fills `Info`. `hittedIds` joins
 * the two paths, so an actor is hit at most once per round whichever finds it. `DoStart` must run
 * before the rounds have spheres to test, and `Reset` clears targets, handlers and `Info` for the
 * next use.
 */
#include "game/combat/BulletFX.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/audio/SoundFxManager.h"
#include "game/world/BattleManager.h"

namespace game {

namespace {

// One buffer serves every bullet, so its results last only until the next overlap query. Code
// reached from a hit must not start another bullet's round while this one is still reading; the
// same goes for `SharedHits` and moves.
std::array<engine::Collider*, BulletFX::BufferSize>& SharedColliders() {
    static std::array<engine::Collider*, BulletFX::BufferSize> buffer{};
    return buffer;
}

std::array<engine::RaycastHit, BulletFX::BufferSize>& SharedHits() {
    static std::array<engine::RaycastHit, BulletFX::BufferSize> buffer{};
    return buffer;
}

/// Insertion sort by distance, in place (the hits come nearly sorted).
void SortByDistance(engine::RaycastHit* hits, int count) {
    for (int i = 1; i < count; ++i) {
        engine::RaycastHit key = hits[i];
        int j = i - 1;
        // The strict `>` keeps equal distances in their order. With 2, 5, 3 the key 3 shifts the 5
        // up one slot and lands between them.
        while (j >= 0 && hits[j].distance > key.distance) {
            hits[j + 1] = hits[j];
            --j;
        }
        hits[j + 1] = key;
    }
}

// Colliders on these layers skip the owner's target mask in `CheckAttackDamage`, so they can be
// hit whoever fired.
bool IsPassLayer(int layer) {
    const Layers& layers = Layers::Get();
    return layer == layers.ShieldLayer || layer == layers.ForceFieldLayer || layer == layers.BulletLayer;
}

}  // namespace

BulletFX::BulletFX() {
    const Layers& layers = Layers::Get();
    OverlapMask = layers.ShieldLayerMask | layers.CharacterLayerMasks | layers.ForceFieldLayerMasks |
                  layers.MissileLayerMask;
    // Scene layers are added to the ray only; the overlap round relies on `OverlapMask` as built
    // above.
    RayCastMask = layers.SceneLayerMasks | OverlapMask;
    // `clear` keeps this capacity, so recording up to 32 actors in a round allocates nothing.
    hittedIds.reserve(32);
}

// Splits the force into speed and unit direction: (0, 0, 20) gives speed 20 along (0, 0, 1). A
// zero force stops the bullet but keeps the old direction, which avoids dividing by zero.
void BulletFX::SetForce(glm::vec3 force) {
    const float length = glm::length(force);
    speed = length;
    if (length > 0.0f) dir = force / length;
}

void BulletFX::Register() {
    if (BattleManager* hub = BattleManager::Current.get()) hub->AddBullet(this);
}

void BulletFX::UnRegister() {
    if (BattleManager* hub = BattleManager::Current.get()) hub->RemoveBullet(this);
}

void BulletFX::Recycle() {
    if (BattleManager* hub = BattleManager::Current.get()) hub->RecycleBullet(this);
}

void BulletFX::Reset(engine::Node* object) {
    BaseFX::Reset(object);
    startupTime = 0.0f;
    lastAttackTime = 0.0f;
    Target.Reset();
    IgnoreGroupId = -1;
    speed = 1.0f;
    Mode = BulletMode::Repeat;
    IsRestrictTarget = false;
    UseTrail = false;
    TrackAngleSpeed = 0.0f;
    SceneConstraints = true;
    HitAmount = 1;
    colliders.clear();
    OnMovementHandler = nullptr;
    OnDamageHandler = nullptr;
    OnHitEntityHandler = nullptr;
    OnHitSceneHandler = nullptr;
    OnCheckEntityBlockHandler = nullptr;
    OnHitAmountHandler = nullptr;
    OnExplosionHandler = nullptr;
    OnDestroyListener = nullptr;
    OnFixedUpdateListener = nullptr;
    currentPosition = glm::vec3(0.0f);
    dir = glm::vec3(0.0f, 0.0f, 1.0f);
    hittedIds.clear();
    lastCollider = nullptr;
    lastActor.Reset();
    // Must come before the pointer is dropped, as the bullet cannot reach the info afterwards.
    if (Info) Info->Recycle();
    Info = nullptr;
}

void BulletFX::DoStart() {
    BaseFX::DoStart();
    // The spheres are gathered once here; one added to the object later is not tested until the
    // next start.
    colliders.clear();
    if (engine::Node* object = gameObject.Get())
        for (engine::SphereCollider* sphere : object->GetComponents<engine::SphereCollider>())
            colliders.emplace_back(sphere);
}

void BulletFX::scheduleEnd(BulletDestroyTrigger trigger) {
    // The flag and the trigger are set before `DoDestroy`, so whatever it runs sees them. From
    // here on `CheckAttackDamage` deals no more hits.
    isDestroyWaiting = true;
    DestroyTrigger = trigger;
    DoDestroy(0.05f);
}

bool BulletFX::wasHit(int uniqueId) const {
    return std::find(hittedIds.begin(), hittedIds.end(), uniqueId) != hittedIds.end();
}

void BulletFX::DoFixedUpdate(float dt) {
    engine::Node* node = CurTransform.Get();
    if (!node) return;
    // Stays at the tick's start through the move: `move` casts from it, and the overlap round uses
    // it to pick the contact point on the side the bullet came from.
    currentPosition = node->Position();
    // Growth.
    if (ScaleSpeed != glm::vec3(0.0f)) {
        glm::vec3 scale = node->LocalScale();
        // Growth stops at 1: 0.9 with speed 2 and dt 0.1 would reach 1.1 and is cut to 1. Axes
        // with zero or negative speed keep their scale.
        for (int axis = 0; axis < 3; ++axis)
            if (ScaleSpeed[axis] > 0.0f) scale[axis] = std::min(1.0f, scale[axis] + ScaleSpeed[axis] * dt);
        node->SetLocalScale(scale);
    }
    // Movement.
    if (OnMovementHandler) {
        OnMovementHandler(dt);
    } else if (speed > 0.0f && Force() != glm::vec3(0.0f)) {
        Actor* target = Target.Get();
        if (target && TrackAngleSpeed > 0.0f) {
            glm::vec3 toward = target->BodyPosition() - node->Position();
            if (ForceAxisY) toward.y = 0.0f;
            // A target at the bullet's own position gives no direction to look along, so the
            // heading is kept.
            if (glm::dot(toward, toward) > 1e-12f) {
                const glm::quat wanted = engine::Quat::LookRotation(toward);
                // The turn is capped per tick: a `TrackAngleSpeed` of 90 at dt 0.02 allows at most
                // 1.8, so the bullet curves towards the target.
                const glm::quat turned =
                    engine::Quat::RotateTowards(node->Rotation(), wanted, TrackAngleSpeed * dt);
                node->SetRotation(turned);
                // A root node's world rotation is the one just set, normalised: reading it back would
                // recompute the node's world matrix once more before the move moves it anyway.
                dir = node->Parent() ? node->Forward() : glm::normalize(turned) * glm::vec3(0.0f, 0.0f, 1.0f);
            }
        }
        const glm::vec3 step = Force() * dt;
        if (step != glm::vec3(0.0f)) move(step);
    }
    // Counted after the move, so the ray sees the time before this tick and the overlap round the
    // time after it. With `AttackDelay` 0.05 and dt 0.02, the third tick's ray (0.04) is still
    // refused, its round (0.06) is not.
    startupTime += dt;
    // The overlap round.
    const float now = engine::Time::GameTime();
    if (now - lastAttackTime >= AttackInterval) {
        if (isDestroyWaiting) return;
        if (IsCheckCollider) {
            auto& found = SharedColliders();
            for (const auto& handle : colliders) {
                engine::SphereCollider* sphere = handle.Get();
                if (!sphere) continue;
                const engine::ColliderShape shape = sphere->WorldShape();
                const int count = engine::Physics::OverlapSphereNonAlloc(shape.center, shape.radius, found,
                                                                         static_cast<uint32_t>(OverlapMask),
                                                                         engine::QueryTriggers::Ignore);
                for (int i = 0; i < count; ++i) {
                    engine::Collider* collider = found[static_cast<size_t>(i)];
                    if (!collider || collider->IsTrigger()) continue;
                    CheckAttackDamage(collider, glm::vec3(0.0f), false, false);
                    // Ends this sphere's colliders only; the next sphere is still tested.
                    if (ricochetThisHit) break;
                }
            }
        }
        lastAttackTime = now;
        if (OnHitAmountHandler)
            OnHitAmountHandler();
        else if (!hittedIds.empty() && HitAmount > 0)
            --HitAmount;
        // Lets the same actors be hit again in the next round.
        hittedIds.clear();
        if (HitAmount <= 0 && !IsForever) scheduleEnd(BulletDestroyTrigger::Energy);
    }
    if (!isDestroyWaiting && OnFixedUpdateListener) OnFixedUpdateListener();
}

// Moves by `step`, or up to the first collider that stops the bullet. `step` must not be zero,
// since its length is a divisor; the caller checks this.
void BulletFX::move(glm::vec3 step) {
    engine::Node* node = CurTransform.Get();
    // Where the tick began: turning the node has not moved it.
    const glm::vec3 position = currentPosition;
    const float length = glm::length(step);
    const glm::vec3 direction = step / length;
    auto& hits = SharedHits();
    const int count =
        engine::Physics::RaycastNonAlloc(position, direction, hits, length + Radius,
                                         static_cast<uint32_t>(RayCastMask), engine::QueryTriggers::Ignore);
    // The nearest collider must be handled first, or a bullet could damage an actor behind the
    // wall that stops it.
    if (count > 1) SortByDistance(hits.data(), count);
    const int ownLayer = node->Layer();
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = hits[static_cast<size_t>(i)];
        engine::Collider* collider = hit.collider;
        if (!collider || collider->IsTrigger() || !collider->GetNode()) continue;
        if (collider->GetNode()->Layer() == ownLayer) continue;
        if (CheckAttackDamage(collider, hit.point, true, true)) {
            // Stops with the surface one `Radius` ahead: with radius 0.2 and step 1, a hit at 0.7
            // moves it 0.5. A hit at 0.1 would give -0.1, and the clamp keeps it in place instead
            // of moving it back.
            node->SetPosition(position + direction * std::clamp(hit.distance - Radius, 0.0f, length));
            return;
        }
    }
    node->SetPosition(position + step);
}

// Returns true when the contact stops the bullet, false when `move` should go on to the next
// collider.
bool BulletFX::CheckAttackDamage(engine::Collider* collider, glm::vec3 point, bool hasHitPoint,
                                 bool moveHit) {
    ricochetThisHit = false;
    // During the delay the bullet passes through everything, walls included; once its end is
    // scheduled, it stops at the next collider without dealing damage.
    if (isDestroyWaiting || startupTime < AttackDelay) return isDestroyWaiting;
    engine::Node* node = collider ? collider->GetNode() : nullptr;
    if (!node) return false;
    if (SceneConstraints && GameHelper::IsSceneLayer(node) && !collider->IsTrigger()) {
        if (!hasHitPoint) {
            point = collider->GetBounds().ClosestPoint(currentPosition);
            hasHitPoint = true;
        }
        // A handler that returns false declines the scene hit, and the collider then goes through
        // the actor checks below.
        if (!OnHitSceneHandler || OnHitSceneHandler(this, point, node, Info)) {
            doCollision(point, Info, true);
            if (!IsForever) scheduleEnd(BulletDestroyTrigger::Scene);
            return true;
        }
    }
    if (!IsPassLayer(node->Layer())) {
        const Actor* owner = Owner.Get();
        // Without an owner the mask is 0, so only the pass layers can be hit.
        const int mask = owner ? owner->TargetLayerMasks : 0;
        if ((mask & (1 << node->Layer())) == 0) return false;
    }
    if (!hasHitPoint) point = collider->GetBounds().ClosestPoint(currentPosition);
    return doEntityDamage(collider, point, moveHit);
}

bool BulletFX::doEntityDamage(engine::Collider* collider, glm::vec3 point, bool moveHit) {
    engine::Node* node = collider->GetNode();
    // A bullet mostly meets the same character tick after tick: the actor found on a collider's node
    // last time stands until it is gone or the collider is another one.
    Actor* actor = lastCollider.Get() == collider ? lastActor.Get() : nullptr;
    if (!actor || actor->GetNode() != node) {
        actor = node->GetComponent<Actor>();
        lastCollider = collider;
        lastActor = actor;
    }
    BodyPart* bodyPart = nullptr;
    if (!actor) {
        bodyPart = node->GetComponent<BodyPart>();
        actor = bodyPart ? bodyPart->Owner.Get() : nullptr;
    }
    if (!actor) return false;
    if (moveHit && !actor->BodyParts.empty()) {
        const glm::vec3 along = point - currentPosition;
        // Continues the flight line from the contact point into the body, as far as the body
        // radius. The first part in list order that it meets replaces both the body part and the
        // point.
        const engine::Ray ray(point, along);
        for (const auto& handle : actor->BodyParts) {
            BodyPart* part = handle.Get();
            engine::Collider* partCollider = part ? part->Collider() : nullptr;
            engine::RaycastHit hit;
            if (partCollider && partCollider->Raycast(ray, hit, actor->BodyRadius())) {
                bodyPart = part;
                point = hit.point;
                engine::Log::Debug("hit {}", part->GetNode()->Name());
                break;
            }
        }
    }
    // The filters run before the id is recorded, so an actor refused here can be tested again in
    // the same round.
    if (wasHit(actor->UniqueId)) return false;
    if (IgnoreGroupId >= 0 && IgnoreGroupId == actor->GroupId) return false;
    if (IsRestrictTarget && (!Target || Target.Get() != actor)) return false;
    if (OnCheckEntityBlockHandler && !OnCheckEntityBlockHandler(this, point, actor, bodyPart)) return false;
    // Recorded before the damage is tried: even if `doDamage` refuses, the actor is done for this
    // round and the round counts as used.
    hittedIds.push_back(actor->UniqueId);
    actor->LastHitBodyPart = bodyPart;
    return doDamage(actor, point, bodyPart);
}

bool BulletFX::applyDamage(Actor* actor) {
    // A handler replaces the actor's own `ApplyDamage`, and its result decides whether the hit
    // counts.
    if (OnDamageHandler) return OnDamageHandler(actor, Info);
    actor->ApplyDamage(*Info);
    return true;
}

bool BulletFX::doDamage(Actor* actor, glm::vec3 point, BodyPart* bodyPart) {
    // Fetched at the first hit and kept until `Reset`, so the fields below are rewritten for each
    // hit.
    if (!Info) {
        if (BattleManager* hub = BattleManager::Current.get()) Info = hub->GetNewAttackInfo();
        if (!Info) return false;
    }
    Info->point = point;
    if (IsTransferForce) {
        glm::vec3 toward = point + actor->GetNode()->Up() - currentPosition;
        toward.y = 0.0f;
        const float length = glm::length(toward);
        // The push is horizontal with the bullet's speed as its length: an offset of (3, 0, 4) at
        // speed 10 gives (6, 0, 8). A zero offset gives no push.
        Info->force = length > 0.0f ? toward / length * speed : glm::vec3(0.0f);
    } else {
        Info->force = glm::vec3(0.0f);
    }
    Info->sender = Owner.Get();
    Info->mode = DamageMode;
    Info->hitBodyPart = bodyPart;
    // Clears what a handler chose at an earlier hit; 0 means the default effect.
    Info->FxIdx = 0;
    Info->FxInfo.reset();
    switch (Mode) {
        case BulletMode::Custom:
            if (!OnDamageHandler || !OnDamageHandler(actor, Info)) return false;
            break;
        case BulletMode::Amount:
            if (DamageAmount <= 0) return false;
            if (!applyDamage(actor)) return false;
            // Negative damage drains the pool: from 50, a damage of -30 leaves 20, and another -30
            // gives -10, which ends the bullet unless `IsForever`.
            DamageAmount += Info->damage;
            if (DamageAmount <= 0 && !IsForever) scheduleEnd(BulletDestroyTrigger::Energy);
            break;
        case BulletMode::Repeat:
            // Only exactly 0 refuses. The round counts down from above 0 only, so a negative
            // `HitAmount` with `IsForever` keeps hitting.
            if (HitAmount == 0) return false;
            if (!applyDamage(actor)) return false;
            break;
    }
    // A handler's false or a ricochet drops only the collision effect; the damage is already dealt
    // and the hit still counts.
    if ((!OnHitEntityHandler || OnHitEntityHandler(this, point, actor, Info)) && !ricochetThisHit)
        doCollision(point, Info, false);
    return true;
}

void BulletFX::DoCollisionFX(glm::vec3 point, bool isHitScene) {
    doCollision(point, Info, isHitScene);
}

void BulletFX::doCollision(glm::vec3 point, const BaseAttackInfo* info, bool isHitScene) {
    const int index = info ? info->FxIdx : 0;
    const FxInfo* chosen = nullptr;
    // The info picks the effect: 0 goes by what was hit, 1 and 2 force impact or hit, 3 takes the
    // info's own, and other values show nothing.
    switch (index) {
        case 0:
            chosen = isHitScene ? &ImpactFx : &HitFx;
            break;
        case 1:
            chosen = &ImpactFx;
            break;
        case 2:
            chosen = &HitFx;
            break;
        case 3:
            chosen = info ? info->FxInfo.get() : nullptr;
            break;
        default:
            break;
    }
    BattleManager* hub = BattleManager::Current.get();
    if (!chosen || !hub) return;
    if (hub->IsPlayerVisible(point, 0.0f) && !chosen->effect.empty()) {
        const engine::Node* node = CurTransform.Get();
        const glm::quat rotation = node ? node->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        if (engine::Node* effect = hub->GameFxSpawner(chosen->effect, point, rotation))
            hub->AddDestroyItem(DestroyType::Object, effect, chosen->stay > 0.0f ? chosen->stay : 3.0f,
                                nullptr);
    }
    // Tested apart from visibility, so a hit out of sight can still be heard.
    if (hub->IsPlayerHearable(point) && !chosen->sound.empty())
        if (SoundFxManager* sounds = SoundFxManager::instance()) sounds->PlaySound(chosen->sound);
}

void BulletFX::OnDestroyNotify() {
    if (OnExplosionHandler) OnExplosionHandler(this);
}

void BulletFX::OnDestroyHandler() {
    // The listener runs before `Reset`, which clears it along with the state it may want to read.
    if (OnDestroyListener) OnDestroyListener(this);
    Reset(nullptr);
}

}  // namespace game
