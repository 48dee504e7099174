/*
 * Holds one kind of throwable, its count and its two pooled hand models. Init takes a copy of the
 * motor's grenade settings and sets the first item; ReplaceThrowItem changes that copy and then
 * writes it back, so the motor sees the new models. Despawning reverses this, returning the models
 * before the template's hand objects go back into both copies.
 */
#include "game/combat/CharacterGrenade.h"

#include <algorithm>

#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/WeaponInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// Compared with the maximum, not with the count left; a maximum of exactly 99999 still counts as
// limited.
constexpr int kUnlimitedMax = 99999;

// Clears the handle along with the return, so a second call on the same hand does nothing.
void ReturnToPool(engine::Handle<engine::Node>& model) {
    engine::Node* node = model.Get();
    if (!node) return;
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(node, 0.0f);
    model.Reset();
}

}  // namespace

CharacterGrenade::CharacterGrenade() {
    RegisterMessage("OnDespawned", &CharacterGrenade::OnDespawned);
}

void CharacterGrenade::Init(Actor* actor, int weaponId, int count, bool full) {
    owner_ = actor;
    CharacterMotor* motor = actor ? actor->Motor() : nullptr;
    motor_ = motor;
    if (motor) {
        Grenade = motor->Grenade;
        // The hand objects the template gave the motor, before any model of ours replaces them.
        if (!hasTemplateHands_) {
            // Taken only at the first Init that finds a motor, as a later one could already see
            // spawned models in these fields.
            templateLeft_ = motor->Grenade.Left;
            templateRight_ = motor->Grenade.Right;
            hasTemplateHands_ = true;
        }
    }
    ReplaceThrowItem(weaponId, count, full);
}

int CharacterGrenade::computeMaxCount() const {
    int itemMax = WeaponInfo ? WeaponInfo->ThrowItemMaxCount : 0;
    // ReplaceThrowItem empties the record on an unknown id but keeps the cached id, so the
    // previous item's maximum can still be found through it.
    if (!WeaponInfo) {
        auto found = GameDataManager::WeaponInfoDic.find(cachedWepaonId);
        if (found != GameDataManager::WeaponInfoDic.end() && found->second)
            itemMax = found->second->ThrowItemMaxCount;
    }
    const TalentInfluenceData& talents = *GameWorld::CurrentInfluences().TalentProperty;
    const Actor* actor = owner_.Get();
    // Only the item's own maximum is doubled: 3 with the doubling talent, a default bonus of 1 and
    // 2 from the actor gives 3 * 2 + 1 + 2 = 9.
    return itemMax * (talents.StudyDoubleThrowProp ? 2 : 1) + talents.DefaultThrowProp +
           (actor ? actor->GetAdditionalThrowMax() : 0);
}

void CharacterGrenade::ReplaceThrowItem(int weaponId, int count, bool full) {
    auto found = GameDataManager::WeaponInfoDic.find(weaponId);
    if (found == GameDataManager::WeaponInfoDic.end() || !found->second) {
        WeaponInfo.reset();
        return;
    }
    WeaponInfo = found->second;
    // Needs the new record in place, because computeMaxCount reads it.
    MaxCount = computeMaxCount();
    if (weaponId != cachedWepaonId) {
        cachedWepaonId = weaponId;
        ReturnToPool(Grenade.Right);
        ReturnToPool(Grenade.Left);
        Actor* actor = owner_.Get();
        const std::string path = std::string(Texts::WeaponPath) + WeaponInfo->PrefabName;
        const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
        const char* points[2] = {"Grenade_R", "Grenade_L"};
        engine::Handle<engine::Node>* hands[2] = {&Grenade.Right, &Grenade.Left};
        for (int i = 0; i < 2; ++i) {
            engine::Node* model = BattleManager::Current
                                      ? BattleManager::Current->GameFxSpawner(path, glm::vec3(0.0f), none)
                                      : nullptr;
            // A hand whose spawn fails stays empty, as its handle was cleared above.
            if (!model) continue;
            engine::Node* point = actor ? actor->EffectPoint(points[i]) : nullptr;
            if (point) model->SetParent(point, false);
            model->SetLocalPosition(glm::vec3(0.0f));
            model->SetLocalEulerAngles(glm::vec3(0.0f));
            model->SetActive(false);
            *hands[i] = model;
        }
        // A new item starts empty; a practically unlimited one keeps its count.
        if (MaxCount <= kUnlimitedMax) RemainCount = 0;
    }
    // With 4 left, a count of 3 and a maximum of 5, the sum of 7 is cut to 5 below. When full is
    // set, count is ignored.
    RemainCount = full ? MaxCount : GameHelper::SaturatingAdd(RemainCount, count);
    RemainCount = std::min(RemainCount, MaxCount);
    if (CharacterMotor* motor = motor_.Get()) motor->Grenade = Grenade;
    EventDispatcher::TriggerEvent(Texts::EventOnUpdateGrenade);
}

void CharacterGrenade::UpdateThrowItemMaxCount() {
    const int max = computeMaxCount();
    // Uses the old MaxCount, so that is updated afterwards. Going from 3 to 6 turns 1 left into 4;
    // going from 6 to 3 turns 2 left into -1, raised to 0. The inner max keeps the clamp's bounds
    // in order if the new maximum is negative.
    RemainCount = std::clamp(RemainCount + max - MaxCount, 0, std::max(max, 0));
    MaxCount = max;
}

void CharacterGrenade::OnDespawned() {
    ReturnToPool(Grenade.Right);
    ReturnToPool(Grenade.Left);
    // Makes the next Init treat even the same weapon id as new; otherwise it would skip the
    // spawning of hand models.
    cachedWepaonId = -1;
    WeaponInfo.reset();
    if (hasTemplateHands_) {
        // Has to come after the returns above, which would otherwise send the template's own
        // objects to the pool.
        Grenade.Left = templateLeft_;
        Grenade.Right = templateRight_;
        if (CharacterMotor* motor = motor_.Get()) {
            motor->Grenade.Left = templateLeft_;
            motor->Grenade.Right = templateRight_;
        }
    }
}

}  // namespace game
