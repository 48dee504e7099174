/*
 * Runs the energy and charge count of one skill. Cleared waves and direct grants add energy, and
 * CheckEnergy then settles it into charges and announces the result. The player's use and the
 * passive use meet in DoSkillUse, which pays the charge first and fires the buff events
 * afterwards. Init has to bind the actor beforehand, because those events go out through that
 * actor's buff manager.
 */
#include "game/combat/CharacterActiveSkill.h"

#include <algorithm>
#include <span>

#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/ActiveSkillInfo.h"
#include "game/data/DataEnums.h"
#include "game/data/GameDataManager.h"

namespace game {

namespace {

/// Fires a buff event on the actor's buff manager with the actor's object as sender and no impact.
void Trigger(Actor* actor, BuffTriggerEvent event, std::span<const int> buffIds) {
    // Without a buff manager the event is dropped, while the caller's changes to charges and
    // energy stand.
    if (!actor || !actor->ActorBuffManager) return;
    actor->ActorBuffManager->TriggerBuff(event, buffIds, actor->GetNode(), Hit{}, false);
}

}  // namespace

CharacterActiveSkill::CharacterActiveSkill() {
    RegisterMessage("OnSpawned", &CharacterActiveSkill::OnSpawned);
    RegisterMessage("OnDespawned", &CharacterActiveSkill::OnDespawned);
}

void CharacterActiveSkill::Init(Actor* actor) {
    owner_ = actor;
    motor_ = actor ? actor->Motor() : nullptr;
    // Only the flag is cleared. The old record, energy and count stay until ReplaceSkill
    // overwrites them, and the HasSkill tests keep them out of use.
    HasSkill = false;
}

void CharacterActiveSkill::OnSpawned() {
    subscribe();
}

void CharacterActiveSkill::OnDespawned() {
    unsubscribe();
}

void CharacterActiveSkill::OnDestroy() {
    unsubscribe();
}

void CharacterActiveSkill::subscribe() {
    // The flag makes both calls repeatable: a despawn followed by destruction removes the listener
    // once.
    if (subscribed_) return;
    subscribed_ = true;
    EventDispatcher::AddEventListener(Texts::EventOnWaveClear, this, &CharacterActiveSkill::OnWaveClear);
}

void CharacterActiveSkill::unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    EventDispatcher::RemoveEventListener(Texts::EventOnWaveClear, this, &CharacterActiveSkill::OnWaveClear);
}

int CharacterActiveSkill::maxCount() const {
    return std::max(1, CachedActiveSkillInfo ? CachedActiveSkillInfo->MaxCount : 1);
}

void CharacterActiveSkill::ReplaceSkill(int skillId) {
    auto found = GameDataManager::ActiveSkillInfoDic.find(skillId);
    if (found == GameDataManager::ActiveSkillInfoDic.end() || !found->second) return;
    CachedActiveSkillInfo = found->second;
    CurrentEnergy = 0;
    // With a MaxCount of 1 this charge already makes the skill full, so the check below fills the
    // bar; with 3 the bar stays at 0.
    CurrentCount = 1;
    EventDispatcher::TriggerEvent(Texts::EventOnChangeActiveSkill);
    HasSkill = true;
    // Has to follow the flag, since CheckEnergy returns at once while HasSkill is false.
    CheckEnergy();
    Trigger(Owner(), BuffTriggerEvent::ChangeActiveSkill, {});
}

void CharacterActiveSkill::OnWaveClear() {
    AddEnergy(1);
}

void CharacterActiveSkill::AddEnergy(int count) {
    if (!HasSkill) return;
    CurrentEnergy += count;
    CheckEnergy();
}

void CharacterActiveSkill::CheckEnergy() {
    if (!HasSkill || !CachedActiveSkillInfo) return;
    const ActiveSkillInfo& info = *CachedActiveSkillInfo;
    const int most = maxCount();
    // Each round either adds a charge or fills the bar, so the walk ends.
    while (true) {
        // Example with MaxEnergy 3 and MaxCount 3, starting at 1 charge and 7 energy: the first
        // round gives 2 charges and 4 energy, the second gives the last charge and sets the bar to
        // 3, which ends the walk.
        if (CurrentCount < most) {
            if (CurrentEnergy >= info.MaxEnergy) {
                ++CurrentCount;
                if (CurrentCount >= most)
                    CurrentEnergy = info.MaxEnergy;
                else
                    CurrentEnergy -= info.MaxEnergy;
            }
        } else {
            // Energy gained while the charges are full is dropped here.
            CurrentEnergy = info.MaxEnergy;
            Actor* actor = Owner();
            if (info.IsPassive && actor && actor->ActorBuffManager)
                actor->ActorBuffManager->AttachBuffToActor(info.PassiveBuffId, actor->GetNode());
        }
        if (CurrentEnergy <= info.MaxEnergy) {
            EventDispatcher::TriggerEvent(Texts::EventOnUpdateActiveSkill);
            return;
        }
    }
}

bool CharacterActiveSkill::CheckCanUseCondition() const {
    if (!HasSkill || !CachedActiveSkillInfo) return false;
    Actor* actor = Owner();
    // With no actor, health counts as full, so the conditions are still compared, against 1.0.
    const float fraction = actor ? actor->HealthFraction() : 1.0f;
    for (const Condition& condition : CachedActiveSkillInfo->CanUseConditions) {
        if (condition.CompleteType != InterveneTriggerType::HpPercent) continue;
        if (!GameHelper::DoCompareByType(condition.CompareType, fraction, condition.CompareCount))
            return false;
    }
    return true;
}

void CharacterActiveSkill::UseSkill() {
    // The charge count is not tested here; DoSkillUse refuses a use at zero charges.
    if (!HasSkill || !CachedActiveSkillInfo || CachedActiveSkillInfo->IsPassive) return;
    if (!CheckCanUseCondition()) return;
    DoSkillUse();
}

void CharacterActiveSkill::UsePassiveSkill() {
    // The record's use conditions are not consulted on this path.
    if (!HasSkill || !CachedActiveSkillInfo || !CachedActiveSkillInfo->IsPassive) return;
    DoSkillUse();
}

void CharacterActiveSkill::CancelSkill() {
    if (!HasSkill || !IsUsing) return;
    // Cleared before the event, so a call back into CancelSkill during it returns at once.
    IsUsing = false;
    Trigger(Owner(), BuffTriggerEvent::CancelSkill, {});
}

void CharacterActiveSkill::CancelSkillPassivity() {
    if (!HasSkill) return;
    IsUsing = false;
}

void CharacterActiveSkill::DoSkillUse() {
    if (!HasSkill || !CachedActiveSkillInfo || CurrentCount <= 0) return;
    // Keep the record alive through the buff events, which may replace the skill.
    const std::shared_ptr<const ActiveSkillInfo> info = CachedActiveSkillInfo;
    // A full skill holds a full bar, which would buy the spent charge straight back in
    // CheckEnergy: with MaxCount 1 and MaxEnergy 3, 0 charges and 3 energy would become 1 charge
    // again. Below the maximum, partial energy is kept.
    if (CurrentCount >= maxCount()) CurrentEnergy = 0;
    --CurrentCount;
    CheckEnergy();
    Trigger(Owner(), BuffTriggerEvent::ActiveSkillTrigger, info->BuffIds);
    Trigger(Owner(), BuffTriggerEvent::ActiveSkillUse, {});
    if (info->CanCancelSkill) {
        IsUsing = true;
        EventDispatcher::TriggerEvent(Texts::EventOnUsingSkill);
    }
}

}  // namespace game
