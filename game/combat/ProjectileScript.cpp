/*
 * Flies a fired projectile by casting rays ahead of it. Init chooses the look, launches the rigid
 * body, starts the lifetime routine and picks a target; each FixedUpdate then steers and calls
 * lookAhead, which tests the stretch of the coming physics step and passes the nearest hit to
 * OnHitTriggerEnter. There the projectile is let through, damages, explodes, sticks, retargets or
 * splits, and DoDestroy ends the flight. WeaponInfo, Owner, GroupId and OriginPrefab must be set
 * before Init, because Init itself can already land a hit.
 */
#include "game/combat/ProjectileScript.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/DespawnParentBullet.h"
#include "game/combat/Grenade.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/combat/GunEffects.h"
#include "game/combat/PropLaya.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/ActorInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

constexpr glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
// Extra ray length: at speed 50 and a fixed step of 0.02 s the ray is 1.001 long instead of 1.
constexpr float kSeam = 1e-3f;

bool StartsWith(const std::string& name, std::string_view prefix) {
    return name.size() >= prefix.size() && std::string_view(name).substr(0, prefix.size()) == prefix;
}

// Looks one level down only and returns the first match, so equal names deeper in the tree are not
// found.
engine::Node* DirectChild(engine::Node* parent, std::string_view name) {
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (engine::Node* child = parent->GetChild(i); child->Name() == name) return child;
    return nullptr;
}

void ClearTrail(engine::Node* node) {
    engine::TrailRenderer* trail = node->GetComponent<engine::TrailRenderer>();
    if (!trail) trail = node->GetComponentInChildren<engine::TrailRenderer>(true);
    if (trail) trail->Clear();
}

}  // namespace

ProjectileScript::ProjectileScript() = default;

// A copy is a new projectile: it takes the settings and what the gun set, not the flight.
ProjectileScript::ProjectileScript(const ProjectileScript& other)
    : engine::ComponentOf<ProjectileScript>(other),
      isArrow(other.isArrow),
      force(other.force),
      UseTransmitForce(other.UseTransmitForce),
      TransmitForce(other.TransmitForce),
      despawnTime(other.despawnTime),
      radius(other.radius),
      power(other.power),
      ExplosionSummonPrefab(other.ExplosionSummonPrefab),
      ExplosionSoundClip(other.ExplosionSoundClip),
      OriginPrefab(other.OriginPrefab),
      WeaponInfo(other.WeaponInfo),
      Owner(other.Owner),
      GroupId(other.GroupId) {}

Actor* ProjectileScript::TrackingTarget() const {
    return trackingTarget.Get();
}

void ProjectileScript::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "isArrow", isArrow);
    FieldReader::Read(fields, "force", force);
    FieldReader::Read(fields, "UseTransmitForce", UseTransmitForce);
    FieldReader::Read(fields, "TransmitForce", TransmitForce);
    FieldReader::Read(fields, "despawnTime", despawnTime);
    FieldReader::Read(fields, "radius", radius);
    FieldReader::Read(fields, "power", power);
    FieldReader::Read(fields, "ExplosionSummonPrefab", ExplosionSummonPrefab);
    std::string clip;
    FieldReader::Read(fields, "ExplosionSoundClip", clip);
    // Without a path the blast is simply silent; a path that fails to load is logged and leaves
    // the clip null, which DoExplosion skips.
    if (!clip.empty()) {
        ExplosionSoundClip = engine::AudioClip::Load(clip);
        if (!ExplosionSoundClip)
            engine::Log::Warning("ProjectileScript field 'ExplosionSoundClip': no clip at '{}'", clip);
    }
}

void ProjectileScript::Awake() {
    lastPos = GetNode()->Position();
}

bool ProjectileScript::ownerIsPlayer() const {
    const Actor* owner = Owner.Get();
    return owner && owner->IsPlayer();
}

// The current buff or the weapon's feature is enough on its own; a null WeaponInfo counts as
// having no feature.
bool ProjectileScript::pierces() const {
    if (GameWorld::CurrentInfluences().BuffProperty->Through) return true;
    return WeaponInfo && GameHelper::IsFeature(*WeaponInfo, WeaponFeatureType::Through);
}

// Wider than pierces: whatever goes through bodies goes through shields too. lookAhead picks its
// layer mask by this result.
bool ProjectileScript::piercesShield() const {
    if (pierces()) return true;
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    if (influences.BuffProperty->ThroughShield || influences.EquipProperty->ThroughShield ||
        influences.TalentProperty->ThroughShield)
        return true;
    return WeaponInfo && GameHelper::IsFeature(*WeaponInfo, WeaponFeatureType::ThroughShield);
}

// Grants the ability only; OnHitTriggerEnter also needs remainTraceTimes to be at least 1.
bool ProjectileScript::retargets() const {
    if (GameWorld::CurrentInfluences().BuffProperty->TrackAnother) return true;
    return WeaponInfo && GameHelper::IsFeature(*WeaponInfo, WeaponFeatureType::TrackAnother);
}

// Can end the projectile before it returns: a missing rigid body or collider destroys it, and the
// closing lookAhead may hit something at once.
void ProjectileScript::Init(const Hit& hitStruct) {
    engine::Node* node = GetNode();
    // 1. The look of the firing side.
    engine::Node* look = DirectChild(node, "effect" + std::to_string(GroupId));
    // With GroupId 2 the child "effect2" is preferred and "effect" is the fallback. If neither
    // exists, bullet and smoke stay empty, and DoDestroy then removes the node without a delay.
    if (!look) look = DirectChild(node, "effect");
    if (look) {
        for (int i = 0; i < node->ChildCount(); ++i) {
            engine::Node* child = node->GetChild(i);
            if (child != look && StartsWith(child->Name(), "effect")) child->SetActive(false);
        }
        bullet = DirectChild(look, "bullet");
        smoke = DirectChild(look, "smoke");
        // The smoke starts hidden; FixedUpdate shows it when smokeDelayCount runs out.
        if (engine::Node* trail = smoke.Get()) trail->SetActive(false);
    }
    // 2. The launch.
    rb = GetComponent<engine::RigidBody>();
    collider = GetComponent<engine::Collider>();
    if (!rb.Get() || !collider.Get()) {
        engine::Log::Warning(
            "ProjectileScript '{}': a projectile needs a rigid body and a collider; it is destroyed",
            node->Name());
        // Both flags are set by hand because DoDestroy is bypassed: one stops FixedUpdate and hit
        // handling, the other prevents a second destruction request.
        isDespawned = true;
        destroyQueued = true;
        engine::Object::Destroy(node);
        return;
    }
    // Here force is the launch speed itself, not an impulse divided by mass; homing reuses it as
    // the speed.
    rb->SetVelocity(node->Forward() * force);
    collider->SetEnabled(true);
    // 3. The end of a flight that meets nothing.
    StartRoutine(DestroyTimer());
    // 4. The shot's hit; with a blast radius the blast is the projectile's own.
    currentHitStruct = hitStruct;
    if (radius > 0.0f) currentHitStruct.IsExplosion = false;
    // 5, 6. Re-targeting and homing.
    isTracking = false;
    // Gives a single retarget, and only if the weapon's own setting permits it as well as the buff
    // or feature.
    if (((ownerIsPlayer() && GameWorld::CurrentInfluences().BuffProperty->TrackAnother) ||
         (WeaponInfo && GameHelper::IsFeature(*WeaponInfo, WeaponFeatureType::TrackAnother))) &&
        WeaponInfo && WeaponInfo->CanTraceOther)
        remainTraceTimes = 1;
    // The player's group seeks the closest enemy within TrackRange, any other group the current
    // player. If none is found, the next FixedUpdate clears isTracking and the flight stays
    // straight.
    if (WeaponInfo && WeaponInfo->TraceTarget) {
        isTracking = true;
        if (GroupId == Layers::GroupPlayerId)
            trackingTarget = GameWorld::Instance
                                 ? GameWorld::Instance->FindDistanceClosestEnemy(node, true, TrackRange)
                                 : nullptr;
        else
            trackingTarget = GameWorld::Instance ? GameWorld::Instance->CurrentPlayer.Get() : nullptr;
    }
    // 7. What is right in front is hit before the first step.
    lookAhead();
}

// Runs on whatever the flight meets. After an earlier hit its DoDestroy queues nothing new, while
// an arrow that merely stuck is removed by it.
engine::Routine ProjectileScript::DestroyTimer() {
    co_await engine::WaitSeconds(despawnTime);
    DoDestroy();
}

void ProjectileScript::lookAhead() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    const glm::vec3 velocity = body->Velocity();
    const float speed = glm::length(velocity);
    // A resting projectile has no direction to cast in, and dividing by its speed would give NaN.
    if (!(speed > 0.0f)) return;
    engine::Node* node = GetNode();
    const glm::vec3 from = node->Position();
    const uint32_t mask = static_cast<uint32_t>(piercesShield() ? Layers::Get().FireObjectsNoShieldLayerMasks
                                                                : Layers::Get().FireObjectsLayerMasks);
    // A hair longer than the step, so a surface met exactly at the end of one step (where the next ray
    // would start on it and miss) is still hit.
    const int count = engine::Physics::RaycastNonAlloc(from, velocity / speed, _hits,
                                                       speed * engine::Time::FixedDeltaTime() + kSeam, mask,
                                                       engine::QueryTriggers::Ignore);
    // The nearest hit that is not the projectile itself (its own collider may lie on a fired-at layer).
    const engine::RaycastHit* nearest = nullptr;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = _hits[static_cast<size_t>(i)];
        engine::Node* hitNode = hit.GetNode();
        if (!hitNode || hitNode == node || hitNode->IsChildOf(*node)) continue;
        if (!nearest || hit.distance < nearest->distance) nearest = &hit;
    }
    if (!nearest) return;
    const engine::RaycastHit hit = *nearest;
    // Keeps the start of the ray, from which OnHitTriggerEnter derives the incoming direction; by
    // then the node already stands at the hit point.
    lastPos = from;
    // The node stays here even if the hit is let through, so the next ray starts from this point.
    node->SetPosition(hit.point);
    OnHitTriggerEnter(hit);
}

// Steering comes before lookAhead so that the ray follows the corrected velocity rather than the
// one of the last step.
void ProjectileScript::FixedUpdate() {
    if (isDespawned) return;
    engine::Node* node = GetNode();
    engine::RigidBody* body = rb.Get();
    // With a count of 3 the smoke appears in the third step: 3 to 2, 2 to 1, 1 to 0.
    if (smokeDelayCount >= 1 && smoke.Get()) {
        if (--smokeDelayCount == 0) smoke->SetActive(true);
    }
    if (body) {
        const glm::vec3 velocity = body->Velocity();
        if (glm::dot(velocity, velocity) > 0.0f) node->SetRotation(engine::Quat::LookRotation(velocity));
    }
    Actor* target = trackingTarget.Get();
    // Homing turns the node straight at the target and resets the velocity along the new forward,
    // so the turn is immediate and the speed stays at force. A dead or vanished target ends
    // tracking, and the projectile keeps its last velocity until a hit picks a new target.
    if (isTracking && target && target->IsAlive()) {
        const glm::vec3 way = target->BodyPosition() - node->Position();
        if (glm::dot(way, way) > 0.0f) node->SetRotation(engine::Quat::LookRotation(way));
        if (body) body->SetVelocity(node->Forward() * force);
    } else {
        isTracking = false;
    }
    lastPos = node->Position();
    lookAhead();
}

// Decides what the met object means for the flight. Returns false if the object is ignored (an own
// side's wall part, an ally, a dead actor) or pierced, and true otherwise, even for a repeated hit
// that does no damage. Once the projectile is despawned, further hits are refused.
bool ProjectileScript::OnHitTriggerEnter(const engine::RaycastHit& hit) {
    engine::Node* hitNode = hit.GetNode();
    if (!hitNode || isDespawned) return false;
    const Layers& layers = Layers::Get();
    // 1. Resistant walls of the own side's body parts let the projectile through.
    if (hitNode->Layer() == layers.ResistantWallLayer) {
        const BodyPart* part = hitNode->GetComponent<BodyPart>();
        const Actor* owner = part ? part->Owner.Get() : nullptr;
        if (owner && owner->GroupId == GroupId) return false;
    }
    if (GameHelper::IsDamageable(hitNode)) {
        // 2. Characters, gas tanks and barrels.
        if (engine::RigidBody* body = hit.Rigidbody()) {
            Actor* actor = body->GetNode()->GetComponent<Actor>();
            // Leaves before any damage, so allies and dead actors neither stop the projectile nor
            // use up its retarget.
            if (actor && (actor->GroupId == GroupId || !actor->IsAlive())) return false;
            // After a retarget or split the flight goes on from the actor just hit, so the next
            // ray may meet that actor again; the repeat must not damage it twice.
            const bool repeat = (retargets() || isSplit) && actor && actor == lastHitTarget.Get();
            if (!repeat) {
                const glm::vec3 back = lastPos - hit.point;
                // Points back along the flight, so -n pushes the target forward. It is zero if the
                // ray began exactly at the hit point, where normalizing would give NaN.
                const glm::vec3 n = glm::dot(back, back) > 0.0f ? glm::normalize(back) : glm::vec3(0.0f);
                // The blast replaces the direct shot; the target is then hurt only through the
                // explosion.
                if (WeaponInfo && WeaponInfo->ExplodeOnHit)
                    DoExplosion();
                else
                    GameHelper::DoShootHit(hitNode, body, hit.point, n, WeaponInfo.get(), -n * pushStrength(),
                                           Owner.Get(), currentHitStruct);
                // The first matching outcome wins: retarget, then pierce, then stick, then
                // destroy. A projectile that both retargets and pierces therefore spends its
                // retarget first and pierces on later hits.
                if (retargets() && remainTraceTimes >= 1) {
                    if (actor) {
                        --remainTraceTimes;
                        isTracking = true;
                        Actor* next = GameWorld::Instance ? GameWorld::Instance->FindDistanceClosestEnemy(
                                                                actor->GetNode(), true, TrackRange)
                                                          : nullptr;
                        // May be null, in which case FixedUpdate drops the tracking and the flight
                        // continues straight.
                        trackingTarget = next;
                        if (next) {
                            const glm::vec3 way = next->BodyPosition() - hit.point;
                            if (glm::dot(way, way) > 0.0f)
                                GetNode()->SetRotation(engine::Quat::LookRotation(way));
                        }
                    }
                } else if (pierces()) {
                    // Returns ahead of the steps below, so a piercing hit does not record
                    // lastHitTarget, split or slow.
                    return false;
                } else if (isArrow) {
                    ArrowHit(hit);
                } else {
                    DoDestroy();
                }
            }
            // 2.5. What the hit leads to.
            if (actor) {
                lastHitTarget = actor;
                // The isSplit test limits splitting to one generation: the copies never split
                // again.
                if (((ownerIsPlayer() && GameWorld::CurrentInfluences().BuffProperty->Split) ||
                     (WeaponInfo && GameHelper::IsFeature(*WeaponInfo, WeaponFeatureType::Split))) &&
                    !isSplit)
                    Split(actor);
                const float slow = GameWorld::CurrentInfluences().WeaponWidgetProperty->ProbabilitySpeedSlow;
                // Two separate numbers are at work: slow is the strength handed to the motor, the
                // static probability is the chance. Bosses are exempt; an actor without Info
                // counts as an ordinary enemy.
                if (ownerIsPlayer() && !(actor->Info && actor->Info->IsBoss) && slow > 0.0f &&
                    engine::Random::Value() <= StaticDatas::EnemyProbabilitySpeedSlowProb) {
                    if (CharacterMotor* motor = actor->Motor()) motor->EnterEnemySpeedSlow(slow);
                }
            }
        }
    } else {
        // 3. Scenery, covers, shields, force fields, missiles.
        glm::vec3 p = hit.point;
        const glm::vec3 back = lastPos - p;
        const glm::vec3 n = glm::dot(back, back) > 0.0f ? glm::normalize(back) : glm::vec3(0.0f);
        // A force-field emitter is hit at its body when the shot enters its hole.
        PropForceFieldEmitter* emitter = hitNode->Layer() == Layers::Get().ForceFieldLayer
                                             ? hitNode->GetComponent<PropForceFieldEmitter>()
                                             : nullptr;
        if (emitter && emitter->IsHitEmitter(this, p)) {
            GetNode()->SetPosition(hit.point);
            // The emitter is called directly instead of through GameHelper::DoShootHit, so the hit
            // is assembled here from the prepared one, with this target, point and normal.
            Hit shot;
            shot.Attacker = currentHitStruct.Attacker;
            shot.Type = currentHitStruct.Type;
            shot.Effects = currentHitStruct.Effects;
            shot.Damage = currentHitStruct.Damage;
            shot.AdditionFactor = currentHitStruct.AdditionFactor;
            shot.ReactionDelay = currentHitStruct.ReactionDelay;
            shot.IsFirstBullet = currentHitStruct.IsFirstBullet;
            shot.Target = hitNode;
            shot.IsExplosion = false;
            shot.IsAreaOfEffect = false;
            shot.WeaponPowerType = WeaponInfo ? GameHelper::GetWeaponPowerType(*WeaponInfo) : WeaponPowerType::None;
            shot.Position = p;
            shot.Normal = n;
            // Negative because n points back towards the start of the ray, matching the -n push
            // used for damageable targets.
            shot.Pow = -pushStrength();
            shot.Radius = 0.1f;
            if (Actor* owner = Owner.Get())
                if (owner->ActorBuffManager)
                    for (int id : owner->ActorBuffManager->GetAttachedBuffIds()) shot.BuffIds.push_back(id);
            if (WeaponInfo) {
                // Weapon buffs are added after the owner's; an id present in both lists appears
                // twice.
                for (int id : WeaponInfo->BuffIds) shot.BuffIds.push_back(id);
                shot.WeaponFeatureMask = WeaponInfo->FeatureMask;
            }
            emitter->OnHit(shot);
        }
        // Unlike with damageable targets, the blast does not replace the rest: the impact effect
        // still spawns. The DoDestroy below may then be the second call, which queues no further
        // destruction.
        if (WeaponInfo && WeaponInfo->ExplodeOnHit) DoExplosion();
        spawnImpact(hit, p);
        if (isArrow)
            ArrowHit(hit);
        else
            DoDestroy();
    }
    // 4. A projectile hit shoots a projectile's hit box down; the player's shot detonates a thrown grenade.
    if (DespawnParentBullet* box = hitNode->GetComponent<DespawnParentBullet>()) box->OnHit();
    if (ownerIsPlayer())
        if (Grenade* grenade = hitNode->GetComponent<Grenade>()) grenade->OnHit();
    return true;
}

// Picks the effect in order: the gun's own HitScene, then the shield effect for shield,
// force-field and bullet layers, then the current map's effect. Without a battle, or with no path
// to use, nothing is spawned.
void ProjectileScript::spawnImpact(const engine::RaycastHit& hit, glm::vec3 p) {
    if (!BattleManager::Current) return;
    engine::Node* hitNode = hit.GetNode();
    engine::Node* effect = nullptr;
    const GunEffects* effects = currentHitStruct.Effects.Get();
    if (effects && effects->HitScene) {
        effect = BattleManager::Current->GameFxSpawner(effects->HitScene, p, kNoRotation, 0.5f);
    } else {
        const Layers& layers = Layers::Get();
        const int layer = hitNode->Layer();
        const std::string* path = nullptr;
        if (layer == layers.ShieldLayer || layer == layers.ForceFieldLayer || layer == layers.BulletLayer)
            path = &StaticDatas::HitShieldEffectPath;
        else if (GameMenu::Instance && GameMenu::Instance->CurrentBigMapInfo)
            path = &GameMenu::Instance->CurrentBigMapInfo->HitSceneEffectPath;
        if (path && !path->empty())
            effect = BattleManager::Current->GameFxSpawner(*path, p, kNoRotation, 0.5f);
    }
    if (!effect) return;
    // A zero normal has no direction to look along, so the effect then keeps the identity
    // rotation.
    if (glm::dot(hit.normal, hit.normal) > 0.0f) effect->SetRotation(engine::Quat::LookRotation(hit.normal));
    // Parented so that the mark follows an object that moves.
    effect->SetParent(hitNode, true);
}

void ProjectileScript::DoExplosion() {
    // Set before the blast, so that damage reaching this node from it cannot start a second
    // explosion through OnTakeDamage.
    isHitted = true;
    glm::vec3 blast = GetNode()->Position();
    // A summoned area belongs on the ground, so the blast point is dropped onto it. From height 3
    // the line runs from 4 down to -7 and stops at ground level 0; if it meets no ground, the
    // point stays where it was.
    if (ExplosionSummonPrefab) {
        engine::RaycastHit ground;
        if (engine::Physics::Linecast(
                blast + glm::vec3(0.0f, 1.0f, 0.0f), blast - glm::vec3(0.0f, 10.0f, 0.0f), ground,
                static_cast<uint32_t>(Layers::Get().GroundLayerMasks), engine::QueryTriggers::Ignore))
            blast = ground.point;
    }
    GameHelper::DoExplosion(blast, radius, power, WeaponInfo.get(), Owner.Get(), currentHitStruct);
    if (ExplosionSoundClip) {
        const engine::Camera* camera = engine::Camera::Main();
        // Played at the camera when there is one, so the distance to the blast does not make it
        // quieter.
        AudioManager::PlayClipAtPoint(ExplosionSoundClip, camera ? camera->GetNode()->Position() : blast,
                                      1.0f);
    }
    if (ExplosionSummonPrefab && BattleManager::Current) {
        // Raised by 0.05 so that the area does not lie exactly in the ground surface.
        engine::Node* area = BattleManager::Current->GameFxSpawner(
            ExplosionSummonPrefab, blast + glm::vec3(0.0f, 0.05f, 0.0f), kNoRotation);
        if (PropLaya* lava = area ? area->GetComponent<PropLaya>() : nullptr)
            lava->Init(currentHitStruct.Attacker.Get(), currentHitStruct.Damage * 0.5f);
    }
    DoDestroy();
}

// Can be called more than once, by a hit, a blast and the timer; destroyQueued lets only the first
// call request the destruction. With a bullet child the visible part is hidden and the body frozen
// at once, while the node lives 2 s longer so that other children such as the smoke can remain.
// The collider goes off in either case.
void ProjectileScript::DoDestroy() {
    isDespawned = true;
    if (engine::Collider* own = collider.Get()) own->SetEnabled(false);
    engine::Node* node = GetNode();
    engine::Node* look = bullet.Get();
    if (!look) {
        if (!destroyQueued) engine::Object::Destroy(node);
    } else {
        look->SetActive(false);
        if (engine::RigidBody* body = rb.Get()) body->SetIsKinematic(true);
        if (!destroyQueued) engine::Object::Destroy(node, 2.0f);
    }
    destroyQueued = true;
}

// Freezes the body before attaching it, so physics does not carry the arrow away from its new
// parent. It queues no destruction itself.
void ProjectileScript::ArrowHit(const engine::RaycastHit& hit) {
    if (engine::RigidBody* body = rb.Get()) body->SetIsKinematic(true);
    engine::Node* node = GetNode();
    node->SetPosition(hit.point);
    if (engine::Node* stuck = hit.GetNode()) node->SetParent(stuck, true);
}

void ProjectileScript::Split(Actor* target) {
    if (isSplit || !OriginPrefab) return;
    engine::Node* node = GetNode();
    // The copies leave 5 degrees to either side in yaw: a heading of 90 gives 85 and 95. The
    // original is not turned.
    for (float offset : {-5.0f, 5.0f}) {
        const glm::vec3 euler = node->EulerAngles() + glm::vec3(0.0f, offset, 0.0f);
        engine::Node* copy = OriginPrefab->Instantiate(node->Position(), engine::Quat::Euler(euler));
        if (!copy) continue;
        ClearTrail(copy);
        if (ProjectileScript* split = copy->GetComponent<ProjectileScript>()) {
            split->WeaponInfo = WeaponInfo;
            split->Owner = Owner;
            split->GroupId = GroupId;
            split->OriginPrefab = OriginPrefab;
            // This flag and lastHitTarget must be set before Init, whose lookAhead may meet the
            // same actor at once and would otherwise damage it again and split further.
            split->isSplit = true;
            split->lastHitTarget = target;
            const Hit copyOfHit = currentHitStruct;
            split->Init(copyOfHit);
        }
        copy->SetActive(true);
    }
}

// Damage detonates an explosive projectile in flight, at most once; other projectiles ignore it.
void ProjectileScript::OnTakeDamage(const game::WeaponInfo*) {
    if (!isHitted && WeaponInfo && WeaponInfo->ExplodeOnHit) DoExplosion();
}

}  // namespace game
