#pragma once

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "game/actors/ComponentHandle.h"
#include "game/combat/DynamicBuffData.h"
#include "game/data/DataEnums.h"

namespace engine {
class Node;
}

namespace game {

class Actor;
class BuffData;
struct Hit;

/// An actor's buffs: a plain object, a new one at every `Actor::Init`. It turns the buff definitions of
/// `GameDataManager::BuffDataDic` into live buffs and runs them: attached (passive) buffs that roll for
/// their additional ids whenever a trigger event is raised on the actor and may fire them on a cycle;
/// running buffs that are entered when added, ticked (damage and healing over time), expired and exited;
/// and the list of ids the actor passes on with its shots, blasts and hits. The queries read the running
/// buffs by their definition's `AffectType`. What each type does when it enters and exits, and the types
/// a boss is immune to, are in ActorBuffEffects.cpp.
///
/// Lists are walked by index with the count read at every step, so a trigger fired during a walk sees
/// what it added or removed. An exit may raise an event that fires a trigger on this same engine, so the
/// scratch lists of the removing walks are one per nesting level. Finished buffs are kept for reuse: a
/// warm engine allocates nothing.
class ActorBuffManager {
public:
    /// Binds the owner, resets the hide-mesh, transparency and blindness counters and attaches every id
    /// of `StaticDatas::DefaultBuffAttachedIds` with the owner's object as sender.
    void Init(Actor* actor);
    /// The per-frame tick (only while the owner lives): damage and healing over time, expiry of running
    /// and attached buffs, the attached buffs' first update and their cycles.
    void OnUpdate();
    /// Removes every running buff (over a copy of the list), each exiting normally.
    void OnDestroy();

    /// The actor the buffs belong to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

    /// Attaches a passive buff (nothing for a dead owner or an unknown id) and fires its additional ids
    /// once with `OtherBuffTrigger`.
    void AttachBuffToActor(int buffId, engine::Node* sender);
    /// Takes an attached buff off, with no exit work.
    void DeattachBuffFromActor(const std::shared_ptr<DynamicBuffData>& buff);
    /// Adds an id to the pass-on list once, only while the owner lives.
    void AddCanAddToOtherBuff(int id);
    /// Takes the first occurrence of an id off the pass-on list.
    void RemoveCanAddToOtherBuff(int id);
    /// The pass-on list itself: the ids the actor passes on with its shots, blasts and hits.
    const std::vector<int>& GetAttachedBuffIds() const { return canAddToOtherBuffIds; }

    /// Fires a trigger event on the actor: on a dead owner only OnDead and ActiveSkillTrigger pass; the
    /// running and attached buffs that end on the event go first; then each id of buffDatas and each
    /// additional id of every attached buff that the buff table knows, whose `Interval` has passed since
    /// it last ended and whose `TriggerEvents` hold the event is added with a copy of the hit: always with
    /// mustTrigger, else when a uniform number in 0..1 is at most the attacker actor's buff chance factor
    /// (1 without one) times its `Prob`.
    void TriggerBuff(BuffTriggerEvent triggerEvent, std::span<const int> buffDatas, engine::Node* attacker,
                     const Hit& hit, bool mustTrigger);
    /// Adds a running buff, or refreshes the running buff of the same id (its clock, sender and hit; it
    /// is not entered again).
    void AddBuff(const std::shared_ptr<const BuffData>& buffData, engine::Node* attacker, Hit hit);
    /// Applies a running buff: its amount and effects.
    void EnterBuff(const std::shared_ptr<DynamicBuffData>& buff);
    /// Takes a buff out of the running buffs, then exits it.
    void RemoveBuff(const std::shared_ptr<DynamicBuffData>& buff);
    /// Reverts a buff taken out of the running buffs: its effects, the skill-cancel event, the exit time.
    void ExitBuff(const std::shared_ptr<DynamicBuffData>& buff);
    /// Removes the running buffs, then detaches the attached buffs, whose `ExitEvents` hold the event.
    void RemoveBuffByTriggerEvent(BuffTriggerEvent triggerEvent);
    /// The buff's amount by its definition's `ReferenceType`.
    float GetAffectData(const DynamicBuffData& buff) const;
    /// Spawns the buff's entry effects (only while it has no lasting ones).
    void SpawnEffects(DynamicBuffData& buff);
    /// Returns the buff's lasting effects to the pool.
    void DespawnEffects(DynamicBuffData& buff);
    /// Spawns the buff's exit effects (only when it had no lasting entry effects).
    void SpawnExitEffects(DynamicBuffData& buff);

    /// The running buffs, in add order (at most one per id).
    const std::vector<std::shared_ptr<DynamicBuffData>>& RunningBuffs() const { return runningBuffs; }
    /// The attached buffs, in attach order.
    const std::vector<std::shared_ptr<DynamicBuffData>>& AttachedBuffs() const {
        return buffDatasAttachedActor;
    }
    /// Game time of the id's last exit; -10000 when it never exited.
    float LastExitTime(int buffId) const;
    /// Entered buffs that hide the meshes, entered transparency buffs (camouflage included), entered blind
    /// buffs.
    int HideMeshBuffCount() const { return hideMeshBuffCount; }
    int TransparentCount() const { return transparentCount; }
    int BlindCount() const { return blindCount; }

    // Flags: true when a running buff has the type.
    bool IsFear() const { return Has(BuffType::Fear); }
    bool IsBeChicken() const { return Has(BuffType::BeActorChicken); }
    bool IsFrozen() const { return Has(BuffType::Frozen); }
    bool IsLoseControl() const {
        return Has(BuffType::Sleep) || Has(BuffType::Stun) || Has(BuffType::Frozen);
    }
    bool IsInvincible() const { return Has(BuffType::Invincible); }
    bool IsClairvoyance() const { return Has(BuffType::Clairvoyance); }
    bool IsBigHead() const { return Has(BuffType::BigHead); }
    bool IsPlayerChicken() const { return Has(BuffType::ActorChicken); }
    bool HasReliveBuff() const { return Has(BuffType::Relive); }
    bool IsOneHitKillTriggerOther() const { return Has(BuffType::OneHitKillTriggerOther); }

    // Sums of the running buffs' amounts of one type, starting at 1.
    float GetSlaveLifeFactor() const { return 1.0f + Sum(BuffType::SlaveLifeFactor); }
    float ActorScaleFactor() const { return 1.0f + Sum(BuffType::ActorScale); }
    float GetDamageOverflowFactor() const { return 1.0f + Sum(BuffType::DamageOverflowFactor); }
    float GetActorAttackFactor() const { return 1.0f + Sum(BuffType::ActorAttackFactor); }
    float GetHeadKillAttackFactor() const { return 1.0f + Sum(BuffType::HeadKillDamageFactor); }
    // Starting at 0.
    float GetReloadSpeed() const { return Sum(BuffType::ReloadSpeed); }
    float GetWeaponAttackFactor() const { return Sum(BuffType::WeaponAttackFactor); }
    float GetMagazineSizeFactor() const { return Sum(BuffType::MagazineSizeFactor); }
    float CoinFactor() const { return Sum(BuffType::CoinFactor); }
    float GetAdditionBuffDuration() const { return Sum(BuffType::AdditionalBuffDuration); }
    float GetAdditionalBuffDurationSpecial() const { return Sum(BuffType::AdditionalBuffDurationSpecial); }
    float GetExplosionDamageReduction() const { return Sum(BuffType::ExplosionDamageReduction); }
    /// Sum of the rounded amounts of the additional-throw type.
    int GetAdditionalThrowMax() const;
    /// 1 plus the amounts of the buff-chance type, at least 0.
    float GetBuffProbFactor() const;
    /// Product of (1 - amount) over the slow-down type, starting at 1, at least 0.
    float GetSlowDown() const;

    /// Ids passed on to others (copied by the battle snapshot); ids unique.
    std::vector<int> canAddToOtherBuffIds;
    /// Ids of the attached buffs, each once (copied by the battle snapshot).
    std::vector<int> currentAttachedBuffIds;

private:
    using BuffList = std::vector<std::shared_ptr<DynamicBuffData>>;
    /// A scratch list of the current nesting level, cleared and handed back when the walk ends.
    class Scratch {
    public:
        Scratch(std::deque<BuffList>& lists, size_t& depth);
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        BuffList& list;

    private:
        size_t& depth_;
    };

    bool Has(BuffType type) const;
    float Sum(BuffType type) const;
    bool OwnerAlive() const;
    bool IsRunning(const DynamicBuffData* buff) const;
    Actor* actorOf(engine::Node* node) const;
    void spawnEffectList(DynamicBuffData& buff, bool entry);
    /// A cleared live buff: a finished one nobody holds any more, else a new one.
    std::shared_ptr<DynamicBuffData> newBuff();
    void recycle(std::shared_ptr<DynamicBuffData> buff);

    // The types' own work (ActorBuffEffects.cpp).
    /// True when a boss shrugs the type off at entry.
    static bool IsBossImmune(BuffType type);
    bool OwnerIsBoss() const;
    void enterType(DynamicBuffData& buff, float amount);
    void exitType(DynamicBuffData& buff);
    void dotTick(const DynamicBuffData& buff, float amount);
    void spawnMirror(const DynamicBuffData& buff);
    void summon(DynamicBuffData& buff);
    void summonDeadCopy(DynamicBuffData& buff);
    void closeAimTips();
    void sendForceTarget();

    ComponentHandle<Actor> owner_;
    BuffList buffDatasAttachedActor;
    /// Scratch lists of attached buffs to detach and of running buffs to remove, one per nesting level.
    std::deque<BuffList> removeAttachedBuffsTemp;
    size_t removeAttachedDepth_ = 0;
    BuffList runningBuffs;
    std::deque<BuffList> removeBuffsTemp;
    size_t removeDepth_ = 0;
    /// Finished buffs kept for reuse.
    BuffList spareBuffs_;
    /// The camouflage material is on (an entered `OpticalCamouflage` put it on).
    bool camouflageMaterialOn_ = false;
    /// Buff id to the game time of its last exit; a missing id counts as -10000.
    std::map<int, float> buffLastExitTimeDic;
    int hideMeshBuffCount = 0;
    int transparentCount = 0;
    int blindCount = 0;
};

}  // namespace game
