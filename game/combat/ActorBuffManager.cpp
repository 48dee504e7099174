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

void ActorBuffManager::Init(Actor* actor) {
    hideMeshBuffCount = 0;
    transparentCount = 0;
    blindCount = 0;
    owner_ = actor;
    for (int id : StaticDatas::DefaultBuffAttachedIds) AttachBuffToActor(id, actor ? actor->GetNode() : nullptr);
}

bool ActorBuffManager::OwnerAlive() const {
    Actor* owner = owner_.Get();
    return owner && owner->IsAlive();
}

void ActorBuffManager::AttachBuffToActor(int buffId, engine::Node* sender) {
    if (!OwnerAlive()) return;
    std::shared_ptr<const BuffData> data = FindBuff(buffId);
    if (!data) return;
    auto buff = std::make_shared<DynamicBuffData>();
    const float now = GameHelper::GameTime();
    buff->AddTime = now;
    buff->LastTriggerTime = -1000.0f;
    buff->StaticData = data;
    buff->RealDuration = data->Duration;
    if (buff->RealDuration > 0.0f) {
        if (Actor* actor = ActorOf(sender)) buff->RealDuration += actor->GetAdditionBuffDuration();
    }
    buffDatasAttachedActor.push_back(buff);
    if (std::find(currentAttachedBuffIds.begin(), currentAttachedBuffIds.end(), buffId) ==
        currentAttachedBuffIds.end())
        currentAttachedBuffIds.push_back(buffId);
    if (!data->AdditionalBuffIds.empty()) {
        buff->LastTriggerTime = now;
        Actor* owner = owner_.Get();
        TriggerBuff(BuffTriggerEvent::OtherBuffTrigger, data->AdditionalBuffIds, owner->GetNode(), Hit{}, false);
    }
}

void ActorBuffManager::DeattachBuffFromActor(const std::shared_ptr<DynamicBuffData>& buff) {
    auto found = std::find(buffDatasAttachedActor.begin(), buffDatasAttachedActor.end(), buff);
    if (found != buffDatasAttachedActor.end()) buffDatasAttachedActor.erase(found);
    if (!buff || !buff->StaticData) return;
    auto id = std::find(currentAttachedBuffIds.begin(), currentAttachedBuffIds.end(), buff->StaticData->Id);
    if (id != currentAttachedBuffIds.end()) currentAttachedBuffIds.erase(id);
}

void ActorBuffManager::AddCanAddToOtherBuff(int id) {
    if (!OwnerAlive()) return;
    if (std::find(canAddToOtherBuffIds.begin(), canAddToOtherBuffIds.end(), id) == canAddToOtherBuffIds.end())
        canAddToOtherBuffIds.push_back(id);
}

void ActorBuffManager::RemoveCanAddToOtherBuff(int id) {
    auto found = std::find(canAddToOtherBuffIds.begin(), canAddToOtherBuffIds.end(), id);
    if (found != canAddToOtherBuffIds.end()) canAddToOtherBuffIds.erase(found);
}

void ActorBuffManager::TriggerBuff(BuffTriggerEvent triggerEvent, std::span<const int> buffDatas,
                                   engine::Node* attacker, const Hit& hit, bool mustTrigger) {
    if (!OwnerAlive() && triggerEvent != BuffTriggerEvent::OnDead &&
        triggerEvent != BuffTriggerEvent::ActiveSkillTrigger)
        return;
    RemoveBuffByTriggerEvent(triggerEvent);
    float prob = 1.0f;
    if (Actor* actor = ActorOf(attacker)) prob = actor->GetBuffProbFactor();
    const float now = GameHelper::GameTime();
    auto candidate = [&](int id) {
        std::shared_ptr<const BuffData> data = FindBuff(id);
        if (!data) return;
        auto exited = buffLastExitTimeDic.find(id);
        const float lastExit = exited == buffLastExitTimeDic.end() ? kNeverExited : exited->second;
        if (!(now - lastExit >= data->Interval) || !Contains(data->TriggerEvents, triggerEvent)) return;
        if (!mustTrigger && !(engine::Random::Value() <= prob * data->Prob)) return;
        AddBuff(data, attacker, hit);
    };
    // The ids may live in a list that an added buff changes: walk a copy of a short list by index.
    for (size_t i = 0; i < buffDatas.size(); ++i) candidate(buffDatas[i]);
    // Walked by index with the count read at every step: a buff attached meanwhile is walked too.
    for (size_t i = 0; i < buffDatasAttachedActor.size(); ++i) {
        std::shared_ptr<DynamicBuffData> attached = buffDatasAttachedActor[i];
        const std::vector<int>& ids = attached->StaticData->AdditionalBuffIds;
        for (size_t k = 0; k < ids.size(); ++k) candidate(ids[k]);
    }
}

void ActorBuffManager::AddBuff(const std::shared_ptr<const BuffData>& buffData, engine::Node* attacker, Hit hit) {
    if (!buffData) return;
    hit.Attacker = attacker;
    const float now = GameHelper::GameTime();
    auto realDuration = [&] {
        float duration = buffData->Duration;
        if (buffData->AffectType == BuffType::Sleep && GameWorld::Instance &&
            !GameWorld::Instance->HasFoundPlayer())
            duration += 2.0f;
        if (duration > 0.0f) {
            if (Actor* actor = ActorOf(attacker)) duration += actor->GetAdditionBuffDuration();
        }
        return duration;
    };
    for (const auto& running : runningBuffs) {
        if (running->StaticData->Id != buffData->Id) continue;
        running->AddTime = now;
        running->LastTriggerTime = -1000.0f;
        running->Sender = attacker;
        running->CachedHit = hit;
        running->RealDuration = realDuration();
        return;
    }
    auto buff = std::make_shared<DynamicBuffData>();
    buff->AddTime = now;
    buff->LastTriggerTime = -1000.0f;
    buff->StaticData = buffData;
    buff->Sender = attacker;
    buff->CachedHit = hit;
    buff->RealDuration = realDuration();
    runningBuffs.push_back(buff);
    if (buffData->AffectType != BuffType::DOT && buffData->AffectType != BuffType::HOT) EnterBuff(buff);
}

// What the type does when it enters (and the types a boss is immune to) comes with the buff types' work.
void ActorBuffManager::EnterBuff(const std::shared_ptr<DynamicBuffData>& buff) {
    buff->LastTriggerTime = GameHelper::GameTime();
    const float amount = GetAffectData(*buff);
    if (buff->StaticData->AffectType == BuffType::HOT && !(amount > 0.0f)) return;
    SpawnEffects(*buff);
}

void ActorBuffManager::RemoveBuff(const std::shared_ptr<DynamicBuffData>& buff) {
    auto found = std::find(runningBuffs.begin(), runningBuffs.end(), buff);
    if (found == runningBuffs.end()) return;
    std::shared_ptr<DynamicBuffData> keep = buff;  // the caller's reference may be the list's entry
    runningBuffs.erase(found);
    ExitBuff(keep);
}

// Reverting what the type did comes with the buff types' work.
void ActorBuffManager::ExitBuff(const std::shared_ptr<DynamicBuffData>& buff) {
    if (buff->StaticData->RecoverCancelSkillOnExit) EventDispatcher::TriggerEvent(Texts::EventOnRecoverCancelSkill);
    DespawnEffects(*buff);
    SpawnExitEffects(*buff);
    buffLastExitTimeDic[buff->StaticData->Id] = GameHelper::GameTime();
}

void ActorBuffManager::RemoveBuffByTriggerEvent(BuffTriggerEvent triggerEvent) {
    removeBuffsTemp.clear();
    for (const auto& running : runningBuffs) {
        if (Contains(running->StaticData->ExitEvents, triggerEvent)) removeBuffsTemp.push_back(running);
    }
    for (size_t i = 0; i < removeBuffsTemp.size(); ++i) RemoveBuff(removeBuffsTemp[i]);
    removeBuffsTemp.clear();
    removeAttachedBuffsTemp.clear();
    for (const auto& attached : buffDatasAttachedActor) {
        if (Contains(attached->StaticData->ExitEvents, triggerEvent)) removeAttachedBuffsTemp.push_back(attached);
    }
    for (size_t i = 0; i < removeAttachedBuffsTemp.size(); ++i) DeattachBuffFromActor(removeAttachedBuffsTemp[i]);
    removeAttachedBuffsTemp.clear();
}

void ActorBuffManager::OnUpdate() {
    if (!OwnerAlive()) return;
    const float now = GameHelper::GameTime();
    removeBuffsTemp.clear();
    for (size_t i = 0; i < runningBuffs.size(); ++i) {
        std::shared_ptr<DynamicBuffData> buff = runningBuffs[i];
        const BuffType type = buff->StaticData->AffectType;
        if ((type == BuffType::DOT || type == BuffType::HOT) &&
            now - buff->LastTriggerTime >= buff->StaticData->Interval)
            EnterBuff(buff);
        if (buff->RealDuration >= 0.0f && now - buff->AddTime >= buff->RealDuration) removeBuffsTemp.push_back(buff);
    }
    for (size_t i = 0; i < removeBuffsTemp.size(); ++i) RemoveBuff(removeBuffsTemp[i]);
    removeBuffsTemp.clear();

    Actor* owner = owner_.Get();
    engine::Node* self = owner ? owner->GetNode() : nullptr;
    const bool found = GameWorld::Instance && GameWorld::Instance->HasFoundPlayer();
    removeAttachedBuffsTemp.clear();
    for (size_t i = 0; i < buffDatasAttachedActor.size(); ++i) {
        std::shared_ptr<DynamicBuffData> buff = buffDatasAttachedActor[i];
        const BuffData& data = *buff->StaticData;
        if (!buff->FirstTriggerOver) {
            buff->FirstTriggerOver = true;
            if (Contains(data.TriggerEvents, BuffTriggerEvent::OnEnterFoundTarget) && found)
                TriggerBuff(BuffTriggerEvent::OnEnterFoundTarget, {}, self, Hit{}, false);
            if (Contains(data.TriggerEvents, BuffTriggerEvent::OnExitFoundTarget) && !found)
                TriggerBuff(BuffTriggerEvent::OnExitFoundTarget, {}, self, Hit{}, false);
        }
        if (data.CyclePassiveBuff && now - buff->LastTriggerTime >= data.Interval && !data.AdditionalBuffIds.empty()) {
            buff->LastTriggerTime = now;
            TriggerBuff(BuffTriggerEvent::OtherBuffTrigger, data.AdditionalBuffIds, self, Hit{}, false);
        }
        if (buff->RealDuration >= 0.0f && now - buff->AddTime >= buff->RealDuration)
            removeAttachedBuffsTemp.push_back(buff);
    }
    for (size_t i = 0; i < removeAttachedBuffsTemp.size(); ++i) DeattachBuffFromActor(removeAttachedBuffsTemp[i]);
    removeAttachedBuffsTemp.clear();
}

void ActorBuffManager::OnDestroy() {
    std::vector<std::shared_ptr<DynamicBuffData>> copy = runningBuffs;
    for (const auto& buff : copy) RemoveBuff(buff);
}

float ActorBuffManager::GetAffectData(const DynamicBuffData& buff) const {
    const BuffData& data = *buff.StaticData;
    Actor* owner = owner_.Get();
    CharacterHealth* health = owner ? owner->CharacterHealth() : nullptr;
    switch (data.ReferenceType) {
        case BuffType::Damage:
            return buff.CachedHit.Damage * data.AffectPercent + static_cast<float>(data.AffectValue);
        case BuffType::CurrentHp:
            return (owner ? owner->Health() : 0.0f) * data.AffectPercent + static_cast<float>(data.AffectValue);
        case BuffType::MaxHP:
            return (owner ? owner->MaxHealth() : 0.0f) * data.AffectPercent + static_cast<float>(data.AffectValue);
        case BuffType::Armor:
            return (health ? health->Armor : 0.0f) * data.AffectPercent + static_cast<float>(data.AffectValue);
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
            return d < 10.0f ? 10.0f : 2.0f * d;
        }
        default:
            return data.AffectPercent + static_cast<float>(data.AffectValue);
    }
}

void ActorBuffManager::spawnEffectList(DynamicBuffData& buff, bool entry) {
    const std::vector<std::string>& paths = entry ? buff.StaticData->EffectPaths : buff.StaticData->ExitEffectPaths;
    if (!buff.Effects.empty() || paths.empty() || !BattleManager::Current) return;
    Actor* owner = owner_.Get();
    for (const std::string& path : paths) {
        engine::Node* effect = BattleManager::Current->GameFxSpawner(path, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (!effect) continue;
        EffectHandler* handler = effect->GetComponent<EffectHandler>();
        if (!handler) continue;
        handler->Init(owner ? owner->EffectPoint(handler->EP) : nullptr);
        if (handler->Life > 0.0f)
            BattleManager::Current->GameFxDespawner(effect, handler->Life);
        else if (entry)
            buff.Effects.push_back(handler);
    }
}

void ActorBuffManager::SpawnEffects(DynamicBuffData& buff) {
    spawnEffectList(buff, true);
}

void ActorBuffManager::DespawnEffects(DynamicBuffData& buff) {
    if (!BattleManager::Current) return;
    for (const auto& handler : buff.Effects) {
        if (EffectHandler* effect = handler.Get(); effect && !(effect->Life > 0.0f))
            BattleManager::Current->GameFxDespawner(effect->GetNode(), 0.0f);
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
        if (buff->StaticData->AffectType == BuffType::AdditionalThrowMax)
            sum += engine::Mathf::RoundHalfEven(GetAffectData(*buff));
    }
    return sum;
}

float ActorBuffManager::GetBuffProbFactor() const {
    return std::max(0.0f, 1.0f + Sum(BuffType::OtherBuffProbFactor));
}

float ActorBuffManager::GetSlowDown() const {
    float product = 1.0f;
    for (const auto& buff : runningBuffs) {
        if (buff->StaticData->AffectType == BuffType::SpeedSlow) product *= 1.0f - GetAffectData(*buff);
    }
    return std::max(0.0f, product);
}

}  // namespace game
