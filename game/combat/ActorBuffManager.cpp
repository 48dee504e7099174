/*
 * Carries an actor's buffs from trigger to exit. An event reaches TriggerBuff, which first ends
 * the buffs that stop on it, then rolls the given ids and those of the attached buffs and passes
 * the winners to AddBuff. A new running buff is entered at once or by the per-frame tick, and is
 * later removed and exited. Exits stamp a time that later triggers test against the definition's
 * Interval. Entering and exiting can call back into the same object, so buffs are held by shared
 * pointer during that work and removals go through lists collected beforehand. Init has to come
 * first, because attaching needs a living owner.
 */
#include "game/combat/ActorBuffManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// Far enough in the past that an id that never ended passes the Interval test: at game time 5 the
// gap is 5 + 10000 = 10005.
constexpr float kNeverExited = -10000.0f;

std::shared_ptr<const BuffData> FindBuff(int id) {
    auto found = GameDataManager::BuffDataDic.find(id);
    return found == GameDataManager::BuffDataDic.end() ? nullptr : found->second;
}

bool Contains(const std::vector<BuffTriggerEvent>& events, BuffTriggerEvent event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

Actor* ActorOf(engine::Node* node) {
    return node ? node->GetComponent<Actor>() : nullptr;
}

}  // namespace

// Takes the list at index depth and adds one only when this level was never reached before. A
// nested walk may grow the deque while an outer one still uses its list: emplace_back on a deque
// leaves references to existing elements valid, which a vector would not.
ActorBuffManager::Scratch::Scratch(std::deque<BuffList>& lists, size_t& depth)
    : list((depth == lists.size() ? lists.emplace_back() : lists[depth])), depth_(depth) {
    ++depth_;
    list.clear();
}

// Clearing drops the shared references, so finished buffs become reusable, while the list keeps
// its capacity. Scopes end in reverse order of their start, so one decrement gives back exactly
// this level.
ActorBuffManager::Scratch::~Scratch() {
    list.clear();
    --depth_;
}

void ActorBuffManager::Init(Actor* actor) {
    hideMeshBuffCount = 0;
    transparentCount = 0;
    blindCount = 0;
    camouflageMaterialOn_ = false;
    owner_ = actor;
    // The owner is already bound here, which AttachBuffToActor relies on: with a null or dead
    // actor each of these calls returns without attaching.
    for (int id : StaticDatas::DefaultBuffAttachedIds)
        AttachBuffToActor(id, actor ? actor->GetNode() : nullptr);
}

bool ActorBuffManager::OwnerAlive() const {
    Actor* owner = owner_.Get();
    return owner && owner->IsAlive();
}

// The owner's own object is the most common sender (attached buffs, cycles): no component search for it.
Actor* ActorBuffManager::actorOf(engine::Node* node) const {
    Actor* owner = owner_.Get();
    if (owner && node && node == owner->GetNode()) return owner;
    return ActorOf(node);
}

// Compares addresses, not ids: another live buff with the same id does not count as this one.
bool ActorBuffManager::IsRunning(const DynamicBuffData* buff) const {
    for (const auto& running : runningBuffs) {
        if (running.get() == buff) return true;
    }
    return false;
}

float ActorBuffManager::LastExitTime(int buffId) const {
    auto exited = buffLastExitTimeDic.find(buffId);
    return exited == buffLastExitTimeDic.end() ? kNeverExited : exited->second;
}

std::shared_ptr<DynamicBuffData> ActorBuffManager::newBuff() {
    for (size_t i = spareBuffs_.size(); i-- > 0;) {
        // A count of 1 means only the spare list still holds the object. A finished buff that an
        // outer call or a scratch list still refers to is passed over, so its fields are not reset
        // under that holder.
        if (spareBuffs_[i].use_count() != 1) continue;
        std::shared_ptr<DynamicBuffData> buff = std::move(spareBuffs_[i]);
        // The last entry fills the gap, which avoids shifting the rest; the order of the spares
        // carries no meaning.
        spareBuffs_[i] = std::move(spareBuffs_.back());
        spareBuffs_.pop_back();
        // Cleared field by field: the effect list keeps its room.
        buff->StaticData.reset();
        buff->Sender = engine::Handle<engine::Node>();
        buff->CachedHit = Hit{};
        buff->AddTime = 0.0f;
        buff->LastTriggerTime = -1000.0f;
        buff->Effects.clear();
        buff->FirstTriggerOver = false;
        buff->RealDuration = 0.0f;
        buff->SummonBuffSlave = engine::Handle<engine::Node>();
        return buff;
    }
    return std::make_shared<DynamicBuffData>();
}

// May be called while others still hold the buff; newBuff checks the count before handing it out
// again.
void ActorBuffManager::recycle(std::shared_ptr<DynamicBuffData> buff) {
    if (buff) spareBuffs_.push_back(std::move(buff));
}

void ActorBuffManager::AttachBuffToActor(int buffId, engine::Node* sender) {
    if (!OwnerAlive()) return;
    std::shared_ptr<const BuffData> data = FindBuff(buffId);
    if (!data) return;
    std::shared_ptr<DynamicBuffData> buff = newBuff();
    const float now = GameHelper::GameTime();
    buff->AddTime = now;
    buff->LastTriggerTime = -1000.0f;
    buff->StaticData = data;
    buff->RealDuration = data->Duration;
    // A negative duration means no expiry, as OnUpdate only ends buffs whose RealDuration is at
    // least 0. Adding the sender's bonus to it could turn an endless buff into a timed one, so
    // only positive durations grow: 5 with a bonus of 2 gives 7.
    if (buff->RealDuration > 0.0f) {
        if (Actor* actor = actorOf(sender)) buff->RealDuration += actor->GetAdditionBuffDuration();
    }
    buffDatasAttachedActor.push_back(buff);
    // The same id may be attached more than once as separate buffs, but it is listed here a single
    // time.
    if (std::find(currentAttachedBuffIds.begin(), currentAttachedBuffIds.end(), buffId) ==
        currentAttachedBuffIds.end())
        currentAttachedBuffIds.push_back(buffId);
    if (!data->AdditionalBuffIds.empty()) {
        // Stamped before firing, so a cycling buff waits a full Interval after this first shot.
        // The local data pointer keeps the id list alive even if the triggers detach the buff.
        buff->LastTriggerTime = now;
        Actor* owner = owner_.Get();
        TriggerBuff(BuffTriggerEvent::OtherBuffTrigger, data->AdditionalBuffIds, owner->GetNode(), Hit{},
                    false);
    }
}

void ActorBuffManager::DeattachBuffFromActor(const std::shared_ptr<DynamicBuffData>& buff) {
    if (!buff) return;
    std::shared_ptr<DynamicBuffData> keep = buff;  // the caller's reference may be the list's entry
    auto found = std::find(buffDatasAttachedActor.begin(), buffDatasAttachedActor.end(), keep);
    // A buff that is no longer attached is ignored, so detaching it twice cannot put the same
    // object into the spare list twice.
    if (found == buffDatasAttachedActor.end()) return;
    buffDatasAttachedActor.erase(found);
    if (keep->StaticData) {
        auto id =
            std::find(currentAttachedBuffIds.begin(), currentAttachedBuffIds.end(), keep->StaticData->Id);
        if (id != currentAttachedBuffIds.end()) currentAttachedBuffIds.erase(id);
    }
    recycle(std::move(keep));
}

void ActorBuffManager::AddCanAddToOtherBuff(int id) {
    if (!OwnerAlive()) return;
    if (std::find(canAddToOtherBuffIds.begin(), canAddToOtherBuffIds.end(), id) == canAddToOtherBuffIds.end())
        canAddToOtherBuffIds.push_back(id);
}

// Unlike adding, this works for a dead owner too.
void ActorBuffManager::RemoveCanAddToOtherBuff(int id) {
    auto found = std::find(canAddToOtherBuffIds.begin(), canAddToOtherBuffIds.end(), id);
    if (found != canAddToOtherBuffIds.end()) canAddToOtherBuffIds.erase(found);
}

void ActorBuffManager::TriggerBuff(BuffTriggerEvent triggerEvent, std::span<const int> buffDatas,
                                   engine::Node* attacker, const Hit& hit, bool mustTrigger) {
    if (!OwnerAlive() && triggerEvent != BuffTriggerEvent::OnDead &&
        triggerEvent != BuffTriggerEvent::ActiveSkillTrigger)
        return;
    // Ends come before adds. A buff that both ends and starts on this event has just had its exit
    // time stamped, so with an Interval of 3 the gap is 0 and it is not added again by this call.
    RemoveBuffByTriggerEvent(triggerEvent);
    float prob = 1.0f;
    // Read once, after the removals, and used for every roll of this call, even if a buff added on
    // the way changes the attacker's factor.
    if (Actor* actor = actorOf(attacker)) prob = actor->GetBuffProbFactor();
    // The attacker is held weakly: a buff's entry may take it away (a summon that dies).
    const engine::Handle<engine::Node> sender(attacker);
    auto candidate = [&](int id) {
        std::shared_ptr<const BuffData> data = FindBuff(id);
        if (!data) return;
        const float now = GameHelper::GameTime();
        // The gap runs from the last exit, not from the last add: with an Interval of 3 and an
        // exit at 10, a trigger at 12 is refused and one at 13 passes. A buff that is still
        // running can pass as well and is then refreshed.
        if (!(now - LastExitTime(id) >= data->Interval) || !Contains(data->TriggerEvents, triggerEvent))
            return;
        // With a factor of 1.5 and a Prob of 0.4 the roll succeeds up to 0.6. A forced trigger
        // draws no random number at all.
        if (!mustTrigger && !(engine::Random::Value() <= prob * data->Prob)) return;
        AddBuff(data, sender.Get(), hit);
    };
    // An id given here that an attached buff also lists is rolled again in the pass below. A
    // second success refreshes the buff if it is still running.
    for (size_t i = 0; i < buffDatas.size(); ++i) candidate(buffDatas[i]);
    // This pass always runs, also after the given ids: a buff attached meanwhile is walked too.
    for (size_t i = 0; i < buffDatasAttachedActor.size(); ++i) {
        // The definition is held here: an added buff's entry may detach this attached buff.
        std::shared_ptr<const BuffData> attached = buffDatasAttachedActor[i]->StaticData;
        const std::vector<int>& ids = attached->AdditionalBuffIds;
        for (size_t k = 0; k < ids.size(); ++k) candidate(ids[k]);
    }
}

void ActorBuffManager::AddBuff(const std::shared_ptr<const BuffData>& buffData, engine::Node* attacker,
                               Hit hit) {
    if (!buffData) return;
    // The hit is a copy, so setting the attacker leaves the caller's hit untouched, and the copy
    // stays valid if entering the buff changes its source.
    hit.Attacker = attacker;
    const float now = GameHelper::GameTime();
    auto realDuration = [&] {
        // The sleep extra is added before the test for a positive duration, so it counts towards
        // it. A sleep of 3 before the player is found, with a sender bonus of 1, lasts 3 + 2 + 1 =
        // 6.
        float duration = buffData->Duration;
        if (buffData->AffectType == BuffType::Sleep && GameWorld::Instance &&
            !GameWorld::Instance->HasFoundPlayer())
            duration += 2.0f;
        if (duration > 0.0f) {
            if (Actor* actor = actorOf(attacker)) duration += actor->GetAdditionBuffDuration();
        }
        return duration;
    };
    for (size_t i = 0; i < runningBuffs.size(); ++i) {
        DynamicBuffData& running = *runningBuffs[i];
        if (running.StaticData->Id != buffData->Id) continue;
        // A refresh restarts the clock and does not add up the remaining time. Entry work and
        // effects are not repeated, so one exit still matches one entry.
        running.AddTime = now;
        // Makes damage or healing over time due at the next update, however long ago the last tick
        // was, for Intervals up to about 1000.
        running.LastTriggerTime = -1000.0f;
        running.Sender = attacker;
        running.CachedHit = hit;
        running.RealDuration = realDuration();
        return;
    }
    std::shared_ptr<DynamicBuffData> buff = newBuff();
    buff->AddTime = now;
    buff->LastTriggerTime = -1000.0f;
    buff->StaticData = buffData;
    buff->Sender = attacker;
    buff->CachedHit = hit;
    buff->RealDuration = realDuration();
    // Must be in the list before it is entered: the boss check removes it through RemoveBuff, and
    // EnterBuff looks it up to see whether it ended itself.
    runningBuffs.push_back(buff);
    // The two over-time types are left to OnUpdate, which enters them once per tick; entering here
    // as well would add an extra tick.
    if (buffData->AffectType != BuffType::DOT && buffData->AffectType != BuffType::HOT) EnterBuff(buff);
}

void ActorBuffManager::EnterBuff(const std::shared_ptr<DynamicBuffData>& buff) {
    if (!buff || !buff->StaticData) return;
    std::shared_ptr<DynamicBuffData> keep = buff;
    // Stamped before the work, so the next tick is timed from here even when the entry returns
    // early.
    keep->LastTriggerTime = GameHelper::GameTime();
    // Worked out before the type's own work, so changes that work makes to health or armor do not
    // alter this amount.
    const float amount = GetAffectData(*keep);
    const BuffType type = keep->StaticData->AffectType;
    if (IsBossImmune(type) && OwnerIsBoss()) {
        // Goes through the normal removal, so the exit time is stamped and the Interval holds back
        // the next attempt.
        RemoveBuff(keep);
        return;
    }
    if (type == BuffType::HOT && !(amount > 0.0f)) return;
    const bool wasRunning = IsRunning(keep.get());
    enterType(*keep, amount);
    // An entry that ended its own buff (a tick that killed the owner, a change of side whose exit events
    // end it) shows no lasting effects: nothing would take them away.
    if (wasRunning && !IsRunning(keep.get())) return;
    SpawnEffects(*keep);
}

void ActorBuffManager::RemoveBuff(const std::shared_ptr<DynamicBuffData>& buff) {
    auto found = std::find(runningBuffs.begin(), runningBuffs.end(), buff);
    if (found == runningBuffs.end()) return;
    std::shared_ptr<DynamicBuffData> keep = buff;  // the caller's reference may be the list's entry
    // Leaves the list before the exit work runs. Queries and events raised by that work no longer
    // see the buff, and a nested removal finds nothing, so it exits only once.
    runningBuffs.erase(found);
    ExitBuff(keep);
    recycle(std::move(keep));
}

void ActorBuffManager::ExitBuff(const std::shared_ptr<DynamicBuffData>& buff) {
    if (!buff || !buff->StaticData) return;
    std::shared_ptr<DynamicBuffData> keep = buff;
    exitType(*keep);
    if (keep->StaticData->RecoverCancelSkillOnExit)
        EventDispatcher::TriggerEvent(Texts::EventOnRecoverCancelSkill);
    // Despawning leaves the handles in the buff's list, and a filled list is what makes
    // SpawnExitEffects do nothing for a buff that had lasting entry effects.
    DespawnEffects(*keep);
    SpawnExitEffects(*keep);
    // Stamped last, so a trigger fired from within the exit work still tests against the previous
    // exit time.
    buffLastExitTimeDic[keep->StaticData->Id] = GameHelper::GameTime();
}

void ActorBuffManager::RemoveBuffByTriggerEvent(BuffTriggerEvent triggerEvent) {
    // Most events end nothing: the scratch lists are taken only when something ends.
    auto endsOn = [triggerEvent](const BuffList& buffs, size_t& first) {
        for (first = 0; first < buffs.size(); ++first) {
            if (Contains(buffs[first]->StaticData->ExitEvents, triggerEvent)) return true;
        }
        return false;
    };
    size_t first = 0;
    if (endsOn(runningBuffs, first)) {
        // Collected first and removed afterwards, as each removal shortens the list and its exit
        // may start further removals. Buffs already gone by their turn are skipped by RemoveBuff.
        Scratch remove(removeBuffsTemp, removeDepth_);
        for (size_t i = first; i < runningBuffs.size(); ++i) {
            if (Contains(runningBuffs[i]->StaticData->ExitEvents, triggerEvent))
                remove.list.push_back(runningBuffs[i]);
        }
        for (size_t i = 0; i < remove.list.size(); ++i) RemoveBuff(remove.list[i]);
    }
    // Searched only now, because the exits above may have changed the attached buffs.
    if (endsOn(buffDatasAttachedActor, first)) {
        Scratch detach(removeAttachedBuffsTemp, removeAttachedDepth_);
        for (size_t i = first; i < buffDatasAttachedActor.size(); ++i) {
            if (Contains(buffDatasAttachedActor[i]->StaticData->ExitEvents, triggerEvent))
                detach.list.push_back(buffDatasAttachedActor[i]);
        }
        for (size_t i = 0; i < detach.list.size(); ++i) DeattachBuffFromActor(detach.list[i]);
    }
}

void ActorBuffManager::OnUpdate() {
    if (!OwnerAlive()) return;
    {
        Scratch expired(removeBuffsTemp, removeDepth_);
        for (size_t i = 0; i < runningBuffs.size(); ++i) {
            DynamicBuffData* buff = runningBuffs[i].get();
            const BuffData& data = *buff->StaticData;
            // At most one tick per update, with no catching up: with an Interval of 1, a last tick
            // at 10 and an update at 12.5, one tick runs and the next is due at 13.5.
            if ((data.AffectType == BuffType::DOT || data.AffectType == BuffType::HOT) &&
                GameHelper::GameTime() - buff->LastTriggerTime >= data.Interval) {
                // Held while it ticks: the tick may end it (an owner that dies loses its buffs).
                std::shared_ptr<DynamicBuffData> ticking = runningBuffs[i];
                EnterBuff(ticking);
                // Expiry is tested after the tick, so the last one still counts. A buff added at
                // 10 with RealDuration 3 and Interval 1, updated at 10, 11, 12 and 13, ticks four
                // times and then ends.
                if (ticking->RealDuration >= 0.0f &&
                    GameHelper::GameTime() - ticking->AddTime >= ticking->RealDuration)
                    expired.list.push_back(std::move(ticking));
                continue;
            }
            if (buff->RealDuration >= 0.0f && GameHelper::GameTime() - buff->AddTime >= buff->RealDuration)
                expired.list.push_back(runningBuffs[i]);
        }
        for (size_t i = 0; i < expired.list.size(); ++i) RemoveBuff(expired.list[i]);
    }

    Actor* owner = owner_.Get();
    // The owner is looked up again because ticks and exits above may have taken it away.
    if (!owner) return;
    const engine::Handle<engine::Node> self(owner->GetNode());
    Scratch expired(removeAttachedBuffsTemp, removeAttachedDepth_);
    for (size_t i = 0; i < buffDatasAttachedActor.size(); ++i) {
        DynamicBuffData* buff = buffDatasAttachedActor[i].get();
        const BuffData& data = *buff->StaticData;
        // Each attached buff passes through here once on its first update, whether or not it
        // cycles; after that only cycling buffs with ids and an elapsed Interval do.
        const bool fires =
            !buff->FirstTriggerOver || (data.CyclePassiveBuff && !data.AdditionalBuffIds.empty() &&
                                        GameHelper::GameTime() - buff->LastTriggerTime >= data.Interval);
        if (fires) {
            // Held while its triggers run: they may detach it.
            std::shared_ptr<DynamicBuffData> held = buffDatasAttachedActor[i];
            std::shared_ptr<const BuffData> definition = held->StaticData;
            if (!held->FirstTriggerOver) {
                // Set before the triggers run, so the first-update work cannot start again from
                // inside them.
                held->FirstTriggerOver = true;
                const bool found = GameWorld::Instance && GameWorld::Instance->HasFoundPlayer();
                // Tells a buff attached midway about the current state, as if the change had just
                // happened. The id list is empty, so only the attached buffs' additional ids are
                // rolled, and that includes those of the other attached buffs.
                if (Contains(definition->TriggerEvents, BuffTriggerEvent::OnEnterFoundTarget) && found)
                    TriggerBuff(BuffTriggerEvent::OnEnterFoundTarget, {}, self.Get(), Hit{}, false);
                if (Contains(definition->TriggerEvents, BuffTriggerEvent::OnExitFoundTarget) && !found)
                    TriggerBuff(BuffTriggerEvent::OnExitFoundTarget, {}, self.Get(), Hit{}, false);
            }
            const float now = GameHelper::GameTime();
            if (definition->CyclePassiveBuff && now - held->LastTriggerTime >= definition->Interval &&
                !definition->AdditionalBuffIds.empty()) {
                // Stamped before firing. With an Interval of 5 and an attach at 20, which fires by
                // itself, the cycle fires from 25 on.
                held->LastTriggerTime = now;
                TriggerBuff(BuffTriggerEvent::OtherBuffTrigger, definition->AdditionalBuffIds, self.Get(),
                            Hit{}, false);
            }
            if (held->RealDuration >= 0.0f && GameHelper::GameTime() - held->AddTime >= held->RealDuration)
                expired.list.push_back(std::move(held));
            continue;
        }
        if (buff->RealDuration >= 0.0f && GameHelper::GameTime() - buff->AddTime >= buff->RealDuration)
            expired.list.push_back(buffDatasAttachedActor[i]);
    }
    // Detached only after the walk, so expiry does not shift the indexes in use; entries the
    // triggers already detached are ignored.
    for (size_t i = 0; i < expired.list.size(); ++i) DeattachBuffFromActor(expired.list[i]);
}

void ActorBuffManager::OnDestroy() {
    Scratch all(removeBuffsTemp, removeDepth_);
    // Works on a copy because RemoveBuff erases from the original. Attached buffs are left alone.
    all.list = runningBuffs;
    for (size_t i = 0; i < all.list.size(); ++i) RemoveBuff(all.list[i]);
}

float ActorBuffManager::GetAffectData(const DynamicBuffData& buff) const {
    const BuffData& data = *buff.StaticData;
    Actor* owner = owner_.Get();
    CharacterHealth* health = owner ? owner->CharacterHealth() : nullptr;
    switch (data.ReferenceType) {
        case BuffType::Damage:
            // Uses the hit stored with the buff, so a refresh with a stronger hit raises later
            // amounts. The health and armor cases read the owner's present values instead.
            return buff.CachedHit.Damage * data.AffectPercent + static_cast<float>(data.AffectValue);
        case BuffType::CurrentHp:
            // With 200 health, a percent of 0.1 and a value of 5 the amount is 25. Without an
            // owner only the flat value remains.
            return (owner ? owner->Health() : 0.0f) * data.AffectPercent +
                   static_cast<float>(data.AffectValue);
        case BuffType::MaxHP:
            return (owner ? owner->MaxHealth() : 0.0f) * data.AffectPercent +
                   static_cast<float>(data.AffectValue);
        case BuffType::Armor:
            return (health ? health->Armor : 0.0f) * data.AffectPercent +
                   static_cast<float>(data.AffectValue);
        case BuffType::AdditionalBuffDurationSpecial: {
            // The extra duration of the plain kind; one of those referring to this rule itself would ask
            // for its own amount, so it counts for nothing here.
            float d = 0.0f;
            for (const auto& running : runningBuffs) {
                const BuffData& other = *running->StaticData;
                if (other.AffectType == BuffType::AdditionalBuffDuration &&
                    other.ReferenceType != BuffType::AdditionalBuffDurationSpecial)
                    d += GetAffectData(*running);
            }
            // Below 10 the result is a fixed 10, from 10 on it doubles: 9 gives 10, 10 gives 20
            // and 15 gives 30.
            return d < 10.0f ? 10.0f : 2.0f * d;
        }
        default:
            return data.AffectPercent + static_cast<float>(data.AffectValue);
    }
}

void ActorBuffManager::spawnEffectList(DynamicBuffData& buff, bool entry) {
    const std::vector<std::string>& paths =
        entry ? buff.StaticData->EffectPaths : buff.StaticData->ExitEffectPaths;
    // A buff that already holds lasting effects gets no second set, which matters for over-time
    // buffs entered again at every tick.
    if (!buff.Effects.empty() || paths.empty()) return;
    Actor* owner = owner_.Get();
    for (size_t i = 0; i < paths.size(); ++i) {
        // Timed effects go back to the pool by themselves; lasting entry effects stay with the buff.
        EffectHandler* handler = EffectHandler::Spawn(paths[i], owner);
        if (handler && entry && !(handler->Life > 0.0f)) buff.Effects.push_back(handler);
    }
}

void ActorBuffManager::SpawnEffects(DynamicBuffData& buff) {
    spawnEffectList(buff, true);
}

void ActorBuffManager::DespawnEffects(DynamicBuffData& buff) {
    for (size_t i = 0; i < buff.Effects.size(); ++i) {
        // The handle may be empty by now if the effect has gone. Timed effects are left to end by
        // themselves.
        if (EffectHandler* effect = buff.Effects[i].Get(); effect && !(effect->Life > 0.0f))
            effect->DespawnNow();
    }
}

void ActorBuffManager::SpawnExitEffects(DynamicBuffData& buff) {
    spawnEffectList(buff, false);
}

bool ActorBuffManager::Has(BuffType type) const {
    for (const auto& buff : runningBuffs) {
        if (buff->StaticData->AffectType == type) return true;
    }
    return false;
}

// Computed afresh on each call, so amounts tied to health or armor follow the owner's current
// state.
float ActorBuffManager::Sum(BuffType type) const {
    float sum = 0.0f;
    for (const auto& buff : runningBuffs) {
        if (buff->StaticData->AffectType == type) sum += GetAffectData(*buff);
    }
    return sum;
}

int ActorBuffManager::GetAdditionalThrowMax() const {
    int sum = 0;
    for (const auto& buff : runningBuffs) {
        // Rounded buff by buff, not on the total: two amounts of 1.4 give 1 + 1 = 2, while their
        // sum of 2.8 would round to 3.
        if (buff->StaticData->AffectType == BuffType::AdditionalThrowMax)
            sum += engine::Mathf::RoundHalfEven(GetAffectData(*buff));
    }
    return sum;
}

float ActorBuffManager::GetBuffProbFactor() const {
    // Amounts may be negative: a sum of -1.5 would give -0.5 and is held at 0.
    return std::max(0.0f, 1.0f + Sum(BuffType::OtherBuffProbFactor));
}

float ActorBuffManager::GetSlowDown() const {
    float product = 1.0f;
    for (const auto& buff : runningBuffs) {
        // Slow-downs multiply instead of adding up: 0.3 and 0.5 leave 0.7 * 0.5 = 0.35 of the
        // speed, not 0.2.
        if (buff->StaticData->AffectType == BuffType::SpeedSlow) product *= 1.0f - GetAffectData(*buff);
    }
    // A single amount above 1, such as 1.2, would give a negative factor and is held at 0.
    return std::max(0.0f, product);
}

}  // namespace game
