// The profile's account progression: talents, map entries and passed waves, the daily chests, the rating
// prompt's play time and the secret missions.
#include <algorithm>

#include "engine/store/SettingsStore.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfo.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/SettingsStoreJson.h"
#include "game/data/profile/UserData.h"

namespace game {

namespace {

void TalentsChanged() {
    if (UserData::InitTalentInfluenceData) UserData::InitTalentInfluenceData();
}

// The map record at a big-map index, or null when the index is outside the active table.
const BigMapInfo* MapAt(int index) {
    const auto& maps = GameDataManager::BigMapInfos();
    if (!maps || index < 0 || index >= static_cast<int>(maps->size())) return nullptr;
    return (*maps)[index].get();
}

// Whether one unlock condition of a secret mission holds now; conditions on what the profile does not
// compare (diamonds, coins, the always-unlocked kind) never hold.
bool Holds(const UnlockInfo& condition) {
    switch (condition.UnlockType) {
        case UnlockType::PassMapIndex:
            return GameHelper::DoCompareByType(condition.CompareType, UserData::PassedBigMapIndex,
                                               condition.ParamInt);
        case UnlockType::UserLevel:
            return GameHelper::DoCompareByType(condition.CompareType, UserData::UserLevel,
                                               condition.ParamInt);
        default:
            return false;
    }
}

}  // namespace

int UserData::AddNewTalent(int id) {
    auto it = TalentLevelDic.find(id);
    int level = 0;
    if (it != TalentLevelDic.end()) {
        level = ++it->second;
        ++TalentBuyTimes;
    } else {
        TalentLevelDic[id] = 0;
    }
    SaveUserData();
    TalentsChanged();
    return level;
}

int UserData::AddNewStudyTalent(int id, TalentStudyDynamicData) {
    auto it = TalentStudyDic.find(id);
    int level = 0;
    if (it != TalentStudyDic.end()) {
        TalentStudyDynamicData& study = it->second;
        level = ++study.Level;
        study.IsStartStudyState = true;
        study.IsCompleteGetState = true;
    } else {
        TalentStudyDynamicData study;
        study.Id = id;
        TalentStudyDic[id] = study;
    }
    SaveUserData();
    TalentsChanged();
    return level;
}

void UserData::ChangeStudyState(int id, TalentStudyDynamicData) {
    auto it = TalentStudyDic.find(id);
    if (it == TalentStudyDic.end()) return;
    it->second.IsStartStudyState = true;
    it->second.IsCompleteGetState = false;
    it->second.Time = ProfileTime::Now();
}

void UserData::CheckCompleteState(int id, TalentStudyDynamicData) {
    auto it = TalentStudyDic.find(id);
    if (it == TalentStudyDic.end()) return;
    it->second.IsStartStudyState = true;
    it->second.IsCompleteGetState = true;
    // The duration stands in for a start time: it lies so far in the past that any later test of
    // now - Time >= TotalTime holds.
    if (auto talent = GameDataManager::GetTalentStudyInfoById(id)) it->second.Time = talent->TotalTime;
}

void UserData::EnterBigMap() {
    if (const BigMapInfo* map = MapAt(SelectedBigMapIndex)) ++EnterLevelTimes[map->Id];
    SaveUserData();
}

void UserData::UpdateLevelPassWave() {
    const auto& maps = GameDataManager::BigMapInfos();
    if (!maps) return;
    for (int i = 0; i < static_cast<int>(maps->size()); ++i) {
        const BigMapInfo* map = (*maps)[i].get();
        if (!map) continue;
        if (i <= PassedBigMapIndex) LevelPassWaveDic[map->Id] = map->SubLayerCount;
        auto it = LevelPassWaveDic.find(map->Id);
        if (it != LevelPassWaveDic.end()) it->second = std::min(it->second, map->SubLayerCount);
    }
}

void UserData::AddOneOpenDiamondChestTimes() {
    if (RemainDiamondChestTimes > 0) --RemainDiamondChestTimes;
    LastOpenDiamondChestTime = ProfileTime::Now();
    ++TotalOpenDiamondChestTimes;
    SaveUserData();
}

void UserData::AddOneOpenLowChestTimes() {
    if (RemainLowChestTimes > 0) --RemainLowChestTimes;
    LastOpenLowChestTime = ProfileTime::Now();
    ++TotalOpenLowChestTimes;
    SaveUserData();
}

void UserData::AddOneOpenHighChestTimes() {
    const double now = ProfileTime::Now();
    if (RemainHighChestFreeTimes <= 0) {
        ++HighChestADProbTimes;  // a video open
    } else {
        --RemainHighChestFreeTimes;
    }
    if (RemainHighChestTimes > 0) --RemainHighChestTimes;
    if (RemainHighChestFreeTimes <= 0 && !IsHighChestRecoverTimer) {
        LastHighChestNoFreeTime = now;
        IsHighChestRecoverTimer = true;
    }
    LastOpenHighChestTime = now;
    HasOpenedHighChest = true;
    ++TotalOpenHighChestTimes;
    SaveUserData();
}

void UserData::AddDiamondChestFreeTimes(int) {
    SaveUserData();
}

void UserData::AddLowChestFreeTimes(int) {
    SaveUserData();
}

void UserData::AddHighChestFreeTimes(int count, bool isFromTimeRecover) {
    RemainHighChestFreeTimes += count;
    if (isFromTimeRecover) IsHighChestRecoverTimer = false;
    SaveUserData();
}

void UserData::SetIsFirstLowChestOver() {
    IsFirstLowChest = false;
    Store().SetInt(Texts::PPKey_IsFirstLowChest, 0);
}

void UserData::AddAccumulativeBattleTime(float t) {
    if (AccumulativeBattleTimeOver) return;
    AccumulativeBattleTime += t;
    if (AccumulativeBattleTime >= StaticDatas::RateMinBattleTime) AccumulativeBattleTimeOver = true;
}

void UserData::UpdateSecretMissionUnlock() {
    if (GameDataManager::SecretMissionInfos) {
        for (const auto& mission : *GameDataManager::SecretMissionInfos) {
            if (!mission) continue;
            if (!mission->UnlockInfos) {
                // Open from the start; the load gave it its timer.
                SecretMissionUnlockDic[mission->Id] = true;
                continue;
            }
            auto it = SecretMissionUnlockDic.find(mission->Id);
            if (it != SecretMissionUnlockDic.end() && it->second) continue;
            const auto& conditions = *mission->UnlockInfos;
            const bool unlocked = std::any_of(conditions.begin(), conditions.end(), Holds);
            if (unlocked) SecretMissionStartTimeDic[mission->Id] = ProfileTime::Now();
            SecretMissionUnlockDic[mission->Id] = unlocked;
        }
    }
    SettingsStoreJson::SetObject(Store(), Texts::PPKey_SecretMissionUnlockDic, SecretMissionUnlockDic);
}

void UserData::UpdateSecretMissionStartTime(const SecretMissionInfo& info) {
    SecretMissionStartTimeDic[info.Id] = ProfileTime::Now();
    SettingsStoreJson::SetObject(Store(), Texts::PPKey_SecretMissionStartTimeDic, SecretMissionStartTimeDic);
}

}  // namespace game
