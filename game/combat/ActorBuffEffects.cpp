// What each buff type does to its actor when a running buff enters (again at every tick of damage and
// healing over time) and exits, and the types a boss shrugs off. Types listed nowhere here enter and exit
// with no work of their own: their whole visible behaviour is their effect templates, or other code reads
// them through the queries.

#include <algorithm>
#include <string>

#include "engine/ai/GraphOwner.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/PropBase.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/BuffData.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/GameDataManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// Gives null both for a null node and for a node without an actor, so callers can pass the result
// of a handle straight in and test once.
Actor* ActorOf(engine::Node* node) {
    return node ? node->GetComponent<Actor>() : nullptr;
}

// An id counts as known only if the table is loaded and its entry is not null; an id with an empty
// entry is treated like a missing one.
bool KnownActorId(int id) {
    if (!GameDataManager::ActorInfos) return false;
    auto found = GameDataManager::ActorInfos->find(id);
    return found != GameDataManager::ActorInfos->end() && found->second != nullptr;
}

// Either source is enough: the pool is asked first, and the template library only when the pool
// does not have the path. An empty path is refused before both.
bool KnownTemplate(const std::string& path) {
    return !path.empty() &&
           (GamePoolManager::Instance().IsPrefabExists(path) || engine::TemplateLibrary::Exists(path));
}

}  // namespace

// Types missing from the list fall to the default and do affect a boss. BeBigHead, BeActorScale
// and BeActorChicken are also guarded by a boss test in exitType, so a change to their entries
// here has to be matched there.
bool ActorBuffManager::IsBossImmune(BuffType type) {
    switch (type) {
        case BuffType::SpeedSlow:
        case BuffType::Sleep:
        case BuffType::Stun:
        case BuffType::Fear:
        case BuffType::Frozen:
        case BuffType::Blind:
        case BuffType::ChangeGroup:
        case BuffType::BeBigHead:
        case BuffType::BeActorScale:
        case BuffType::BeActorChicken:
            return true;
        default:
            return false;
    }
}

// An owner that is gone or has no Info counts as an ordinary actor.
bool ActorBuffManager::OwnerIsBoss() const {
    Actor* owner = owner_.Get();
    return owner && owner->Info && owner->Info->IsBoss;
}

void ActorBuffManager::closeAimTips() {
    Actor* owner = owner_.Get();
    EventDispatcher::TriggerEvent(Texts::EventCloseNormalEnemyAimTarget, owner);
    EventDispatcher::TriggerEvent(Texts::EventCloseHighEnemyAimTarget, owner);
}

// The engine is no scene object; its owner stands for it as the sender the graphs see.
void ActorBuffManager::sendForceTarget() {
    engine::GraphOwner::SendGlobalEvent(Texts::EventForceTarget, {}, owner_.Get());
}

// Does the type's work for one entry. What amount means depends on the type: damage for DOT,
// health for HOT and HpIgnoreMax, armour for ArmorIgnoreMax, the health after reviving for Relive;
// many types ignore it. Types that count their entries need one exitType call for each call here,
// or the actor stays hidden, transparent or blind. DOT and HOT, which come through here at every
// tick, keep no count for that reason.
void ActorBuffManager::enterType(DynamicBuffData& buff, float amount) {
    Actor* owner = owner_.Get();
    if (!owner) return;
    // StaticData is dereferenced without a test, so a buff must have its data row before it gets
    // here; the same holds for exitType and the summoning methods.
    const BuffData& data = *buff.StaticData;
    CharacterMotor* motor = owner->Motor();
    game::CharacterHealth* health = owner->CharacterHealth();
    switch (data.AffectType) {
        case BuffType::DoubleAmmo:
            owner->DoubleAmmo();
            break;
        case BuffType::DOT:
            dotTick(buff, amount);
            break;
        case BuffType::Sleep:
        case BuffType::Stun:
        case BuffType::Fear:
            closeAimTips();
            break;
        case BuffType::PlayerMirror:
            spawnMirror(buff);
            break;
        case BuffType::OpticalCamouflage:
            // Shares transparentCount with Transparent, so the actor is visible again only when
            // the buffs of both types are gone. The flag set below remembers that the material was
            // changed, which Transparent by itself does not do.
            if (++transparentCount >= 1) {
                owner->IsTransparent = true;
                owner->EnterTransparentMat();
                camouflageMaterialOn_ = true;
            }
            break;
        case BuffType::HOT:
            // Healing over time of zero or less is dropped. The player's equipment raises it by a
            // fraction: 50 with a RecoverHPFactor of 0.2 heals 60, while other actors get the
            // plain 50.
            if (amount > 0.0f && health) {
                float heal = amount;
                if (owner->IsPlayer())
                    heal *= 1.0f + GameWorld::CurrentInfluences().EquipProperty->RecoverHPFactor;
                health->Heal(heal);
            }
            break;
        case BuffType::Summon:
            summon(buff);
            break;
        case BuffType::Clairvoyance:
            EventDispatcher::TriggerEvent(Texts::EventOnEnterPlayerClairvoyance);
            break;
        case BuffType::Frozen:
            // The motor and its animator can each be missing; the actor still enters the frozen
            // state then. exitType leaves playback again with StopPlayback.
            if (engine::Animator* animator = motor ? motor->Animator() : nullptr) animator->StartPlayback();
            owner->EnterFrozen();
            closeAimTips();
            break;
        case BuffType::AdditionalThrowMax:
            owner->UpdateThrowMax();
            break;
        case BuffType::ExchangeHpAndAttack:
            owner->ExchangeHpAndAttack();
            break;
        case BuffType::AverageHpAndAttack:
            owner->AverageHpAndAttack();
            break;
        case BuffType::HpIgnoreMax:
            if (health) {
                // The maximum is raised before the heal so that the whole amount has room. With 80
                // of 100 health and an amount of 50 it becomes 130; with 30 of 100 it stays at
                // 100, as 80 still fits. exitType has no case for this type, so it does not lower
                // the maximum again.
                health->MaxHealth = std::max(health->MaxHealth, health->Health + amount);
                health->Heal(amount);
            }
            break;
        case BuffType::ArmorIgnoreMax:
            if (health) {
                // Same order as for health: 40 of 50 armour plus 30 lifts the maximum to 70 first
                // and then adds the 30.
                health->MaxArmor = std::max(health->MaxArmor, health->Armor + amount);
                health->AddArmor(amount);
            }
            break;
        case BuffType::HideMesh:
        case BuffType::BeActorChicken:
            // HideMesh and BeActorChicken count in the same variable, so the mesh stays hidden
            // until the last buff of either type has gone.
            if (++hideMeshBuffCount > 0) owner->ShowMesh(false);
            break;
        case BuffType::Transparent:
            // Raises the shared count without touching the material. For the player it also sends
            // the force-target event to the behaviour graphs, which the camouflage case does not.
            if (++transparentCount >= 1) {
                owner->IsTransparent = true;
                if (owner->IsPlayer()) sendForceTarget();
            }
            break;
        case BuffType::Blind:
            // Counted as well, so that two overlapping blindness buffs do not give sight back when
            // the first one ends.
            if (++blindCount >= 1) {
                owner->IsBlind = true;
                closeAimTips();
            }
            break;
        case BuffType::UsePassiveSkill:
            if (CharacterActiveSkill* skill = owner->ActiveSkillController.Get()) skill->UsePassiveSkill();
            break;
        case BuffType::Relive:
            // The player's revival is left to the world, which gets the amount; other actors are
            // revived on the spot.
            if (owner->IsPlayer()) {
                if (GameWorld* world = GameWorld::Instance) world->OnBuffRelive(amount);
            } else {
                owner->Relive();
                if (health) {
                    // Set after Relive, so the buff's amount replaces whatever health the revival
                    // left. It is an absolute value and not an addition to the old health.
                    health->Health = amount;
                    health->Heal(0.0f);
                }
            }
            break;
        case BuffType::Invincible:
            owner->EnterInvincibleMat();
            break;
        case BuffType::ChangeGroup:
            owner->ChangeGroup(true);
            break;
        case BuffType::SummonDeadAndChangeGroup:
            summonDeadCopy(buff);
            break;
        case BuffType::BigHead:
            EventDispatcher::TriggerEvent(Texts::EventOnEnterPlayerBigHead);
            break;
        case BuffType::BeBigHead:
            owner->OnEnterBeBigHead();
            break;
        case BuffType::ActorScale:
            EventDispatcher::TriggerEvent(Texts::EventOnEnterPlayerActorScale);
            break;
        case BuffType::BeActorScale:
            owner->OnEnterBeActorScale();
            break;
        case BuffType::ActorChicken:
            EventDispatcher::TriggerEvent(Texts::EventOnEnterPlayerActorChicken);
            break;
        default:
            break;
    }
}

// Undoes what a running buff did on entering, as far as the type needs it. Instant effects such as
// healing, ammunition or the exchange of health and attack have no case and fall to the default,
// so their results stay.
void ActorBuffManager::exitType(DynamicBuffData& buff) {
    Actor* owner = owner_.Get();
    if (!owner) return;
    const BuffData& data = *buff.StaticData;
    CharacterMotor* motor = owner->Motor();
    const bool boss = OwnerIsBoss();
    switch (data.AffectType) {
        case BuffType::OpticalCamouflage:
            // Held at zero, so an exit without a matching entry cannot push the count negative and
            // make the next entry miss its threshold of 1.
            transparentCount = std::max(0, transparentCount - 1);
            // If a Transparent buff is still running, the count goes from 2 to 1 and neither the
            // flag nor the material changes here. camouflageMaterialOn_ then stays true and tells
            // the Transparent case to take the material off later.
            if (transparentCount == 0) {
                owner->IsTransparent = false;
                owner->ExitTransparentMat();
                camouflageMaterialOn_ = false;
            }
            // Sent at every exit of this type, even while another buff keeps the actor
            // transparent.
            EventDispatcher::TriggerEvent(Texts::EventOnBeFoundTip);
            break;
        case BuffType::Summon:
            // Only data that asks for it ends the summoned object together with the buff. A slave
            // that has already disappeared gives a null handle and nothing happens. Props go back
            // through the battle manager's despawner, while actors die through Die().
            if (data.DespawnSlaveOnExitSummonBuff) {
                if (engine::Node* slave = buff.SummonBuffSlave.Get()) {
                    if (data.SummonType == SummonType::Prop) {
                        if (BattleManager::Current) BattleManager::Current->GameFxDespawner(slave, 0.0f);
                    } else if (Actor* actor = slave->GetComponent<Actor>()) {
                        actor->Die();
                    }
                }
            }
            break;
        case BuffType::Clairvoyance:
            EventDispatcher::TriggerEvent(Texts::EventOnExitPlayerClairvoyance);
            break;
        case BuffType::Frozen:
            if (engine::Animator* animator = motor ? motor->Animator() : nullptr) animator->StopPlayback();
            owner->ExitFrozen();
            break;
        case BuffType::AdditionalThrowMax:
            owner->UpdateThrowMax();
            break;
        case BuffType::HideMesh:
            hideMeshBuffCount = std::max(0, hideMeshBuffCount - 1);
            if (hideMeshBuffCount == 0) owner->ShowMesh(true);
            break;
        case BuffType::BeActorChicken:
            // For a boss the shared count is left alone, so this exit cannot take away the count
            // of a HideMesh buff that is still running on it.
            if (boss) break;
            hideMeshBuffCount = std::max(0, hideMeshBuffCount - 1);
            if (hideMeshBuffCount == 0) owner->ShowMesh(true);
            break;
        case BuffType::Transparent:
            transparentCount = std::max(0, transparentCount - 1);
            if (transparentCount == 0) {
                owner->IsTransparent = false;
                // The last transparency to go also takes off a camouflage material that an earlier
                // camouflage put on; otherwise the actor would stay camouflaged.
                if (camouflageMaterialOn_) {
                    owner->ExitTransparentMat();
                    camouflageMaterialOn_ = false;
                }
            }
            break;
        case BuffType::Blind:
            blindCount = std::max(0, blindCount - 1);
            if (blindCount == 0) owner->IsBlind = false;
            break;
        case BuffType::Invincible:
            // Another invincibility may still be running, so the material goes only when the query
            // says none is left. This relies on the ending buff no longer counting in
            // IsInvincible() at the time of the call.
            if (!IsInvincible()) owner->ExitInvincibleMat();
            break;
        case BuffType::BigHead:
            EventDispatcher::TriggerEvent(Texts::EventOnExitPlayerBigHead);
            break;
        case BuffType::BeBigHead:
            if (!boss) owner->OnExitBeBigHead();
            break;
        case BuffType::ActorScale:
            EventDispatcher::TriggerEvent(Texts::EventOnExitPlayerActorScale);
            break;
        case BuffType::BeActorScale:
            // The actor is restored only once its scale factor is back at 1; at 1.5, for instance,
            // the exit call is skipped. The comparison has a tolerance because a factor that was
            // calculated may miss 1 by a rounding error.
            if (!boss && engine::Mathf::Approximately(owner->ActorScaleFactor(), 1.0f))
                owner->OnExitBeActorScale();
            break;
        case BuffType::ActorChicken:
            EventDispatcher::TriggerEvent(Texts::EventOnExitPlayerActorChicken);
            break;
        default:
            break;
    }
}

// Delivers the damage as an ordinary hit through the motor, so it takes the same path as other
// hits. Without an owner or a motor the tick does nothing.
void ActorBuffManager::dotTick(const DynamicBuffData& buff, float amount) {
    Actor* owner = owner_.Get();
    CharacterMotor* motor = owner ? owner->Motor() : nullptr;
    if (!motor) return;
    Hit hit;
    glm::vec3 centre(0.0f);
    // The hit is placed at the middle of the body: a node at (10, 0, 5) with a capsule centre of
    // (0, 0.9, 0) gives (10, 0.9, 5). Without a capsule the node's own position is used. The
    // centre is added as it is, without the node's rotation or scale.
    if (engine::CapsuleCollider* capsule = motor->Collider()) centre = capsule->Center();
    hit.Position = owner->GetNode()->Position() + centre;
    hit.Normal = owner->Orientation();
    hit.Damage = amount;
    hit.AdditionFactor = 1.0f;
    // The buff's sender is named as the attacker, so the damage of later ticks is still credited
    // to whoever applied the buff.
    hit.Attacker = buff.Sender;
    hit.IgnoreHitAnim = true;
    motor->OnHit(hit);
}

// Spawns a copy for the attacker of the hit that brought the buff, which need not be the buff's
// owner. AffectValue is the actor id and AffectPercent serves as the base lifetime.
void ActorBuffManager::spawnMirror(const DynamicBuffData& buff) {
    const BuffData& data = *buff.StaticData;
    // Checked before spawning so that a wrong id in the buff table is reported with the buff's id.
    if (!KnownActorId(data.AffectValue)) {
        engine::Log::Warning(
            "Buff {0}: the mirror's actor id {1} is not in the actor table; nothing is spawned", data.Id,
            data.AffectValue);
        return;
    }
    Actor* master = ActorOf(buff.CachedHit.Attacker.Get());
    GameWorld* world = GameWorld::Instance;
    Actor* mirror = world ? world->SpawnActor(master, data.AffectValue, buff.CachedHit.Position,
                                              glm::quat(1.0f, 0.0f, 0.0f, 0.0f), false)
                          : nullptr;
    if (!mirror) return;
    if (game::CharacterHealth* health = mirror->CharacterHealth()) {
        // The mirror takes the master's full maximum but starts with half of it: a maximum of 200
        // gives 100 health, whatever the master has left.
        health->MaxHealth = master->MaxHealth();
        health->Health = health->MaxHealth * 0.5f;
    }
    mirror->SetForceEnemyTarget();
    // The lifetime is scaled by the slave life factor, so 10 with a factor of 1.5 lasts 15.
    mirror->SetLife(data.AffectPercent * GetSlaveLifeFactor());
    // Sent last, when the mirror exists and has been set up as a forced target, so graphs that
    // react to the event can already find it.
    sendForceTarget();
}

// Spawns a prop or an actor for the owner at the position of the hit and stores it in the buff,
// where exitType looks for it. Any other SummonType does nothing.
void ActorBuffManager::summon(DynamicBuffData& buff) {
    const BuffData& data = *buff.StaticData;
    Actor* owner = owner_.Get();
    // The identity rotation; glm's quaternion constructor takes w first.
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    const float life = data.AffectPercent * GetSlaveLifeFactor();
    if (data.SummonType == SummonType::Prop) {
        if (!KnownTemplate(data.SummonPropPath)) {
            engine::Log::Warning("Buff {0}: the summoned prop \"{1}\" has no template; nothing is spawned",
                                 data.Id, data.SummonPropPath);
            return;
        }
        // A prop gets its lifetime through the spawner, whereas a summoned actor below gets it
        // from SetLife. Without a current battle manager nothing is spawned.
        engine::Node* prop = BattleManager::Current
                                 ? BattleManager::Current->GameFxSpawner(data.SummonPropPath,
                                                                         buff.CachedHit.Position, none, life)
                                 : nullptr;
        if (!prop) return;
        if (PropBase* base = prop->GetComponent<PropBase>()) base->Init(owner);
        buff.SummonBuffSlave = prop;
    } else if (data.SummonType == SummonType::Actor) {
        if (!KnownActorId(data.AffectValue)) {
            engine::Log::Warning(
                "Buff {0}: the summoned actor id {1} is not in the actor table; nothing is spawned", data.Id,
                data.AffectValue);
            return;
        }
        GameWorld* world = GameWorld::Instance;
        Actor* slave =
            world ? world->SpawnActor(owner, data.AffectValue, buff.CachedHit.Position, none, true) : nullptr;
        if (!slave) return;
        // Stored as the node and not the actor, since the same handle serves props too; exitType
        // uses the SummonType to tell them apart.
        buff.SummonBuffSlave = slave->GetNode();
        slave->SetLife(life);
        // Unless the data forbids it, the summoned actor becomes the forced target first and the
        // event follows, so listeners see the new state.
        if (!data.DontChangeTarget) {
            slave->SetForceEnemyTarget();
            sendForceTarget();
        }
        // Searches the children too, as the prop part of a summoned actor may sit below its root;
        // for a plain prop only the node itself is asked.
        if (PropBase* base = slave->GetNode()->GetComponentInChildren<PropBase>()) base->Init(owner);
    }
}

// Makes a copy of the hit's target that fights for the buff's owner. Targets without Info, and
// those whose data rules out changing group, are passed over silently.
void ActorBuffManager::summonDeadCopy(DynamicBuffData& buff) {
    const BuffData& data = *buff.StaticData;
    Actor* target = ActorOf(buff.CachedHit.Target.Get());
    if (!target || !target->Info || target->Info->CantChangeGroup) return;
    GameWorld* world = GameWorld::Instance;
    // The id comes from the target's own Info, not from the buff's row, so there is no table check
    // or warning as in the other spawning methods.
    Actor* copy = world ? world->SpawnActor(owner_.Get(), target->Info->Id, buff.CachedHit.Position,
                                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f), true)
                        : nullptr;
    if (!copy) return;
    GameHelper::SetLayer(copy->GetNode(), Layers::Get().DroneLayer, true);
    copy->EnterHologramMat();
    // exitType despawns slaves only for the Summon type, so this copy is not removed there when
    // the buff ends; the lifetime set below limits it.
    buff.SummonBuffSlave = copy->GetNode();
    copy->ChangeGroup(false);
    copy->SetLife(data.AffectPercent * GetSlaveLifeFactor());
}

}  // namespace game
