// The profile's account progression: account level, talents, map entries and wins, the daily chests, the
// rating prompt's play time and the secret missions.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/BigMapUnlockReward.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/InfluenceRules.h"
#include "game/data/RewardInfo.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfo.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/SettingsStoreJson.h"
#include "game/data/profile/UserData.h"
#include "sdk/Analytics.h"

namespace game {

namespace {

void TalentsChanged() {
    if (IBattleWorld::Current) InfluenceRules::InitTalentInfluenceData(*IBattleWorld::Current);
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

// The selected map was won with its pass count: the quest reports.
void ReportMapPassed(int passCount, const MenuBattleState& battle) {
    const int map = UserData::SelectedBigMapIndex;
    auto& quests = QuestsManager::Instance();
    quests.Check(CompleteType::PassScene, map, passCount, 0, 1);
    quests.Check(CompleteType::PassTimer, map, passCount, 0, battle.LevelPlaySeconds);
    const std::vector<int>& carried = battle.LevelUseWeaponIds;
    if (carried.size() == 1) quests.Check(CompleteType::PassWeapon, map, passCount, 0, 0, carried.front());
}

// What winning the newest open map opens: the unlock record after the map now passed.
void GrantUnlockRewards() {
    const auto& unlocks = GameDataManager::BigMapUnlockRewards;
    const int index = UserData::PassedBigMapIndex + 1;
    if (!unlocks || index < 0 || index >= static_cast<int>(unlocks->size()) || !(*unlocks)[index]) return;
    const BigMapUnlockReward& unlock = *(*unlocks)[index];
    for (const RewardInfo& widget : unlock.WeaponWidgets) UserData::UnlockWidget(widget.WeaponWidgetId);
    for (int weaponId : GameDataManager::GetUnlockRewardWeaponIds(unlock)) UserData::UnlockWeapon(weaponId);
}

}  // namespace

void UserData::AddUserLevelExp(int exp) {
    UserLevelSurplusExp += exp;
    CheckUserLevelUp(exp);
}

void UserData::CheckUserLevelUp(int exp) {
    // One level per round, the first reporting the gain and the later ones 0; a loop rather than a call
    // per level, so a large gain cannot run the stack out.
    int gained = 0;
    for (;;) {
        const int need = StaticDatas::GetUserLevelExp(UserLevel);
        if (need <= 0) {
            // A requirement of nothing would level up for ever.
            engine::Log::Warning("Profile: level {0} needs {1} experience; no level-up is taken", UserLevel,
                                 need);
            break;
        }
        if (UserLevelSurplusExp < need) break;
        UserLevelSurplusExp -= need;
        ++UserLevel;
        GameHelper::TTLogEvent("gt_levelup",
                               {"method", "闯关成功", "get_exp", gained == 0 ? exp : 0, "aflev", UserLevel});
        GameHelper::AnalyticsSdk().SetUserLevel(UserLevel);
        GameHelper::TTSetCustomHeader(UserLevel, 0, 0, 0, 0, 0);
        ++gained;
    }
    // Once per level gained, with the level reached.
    for (int i = 0; i < gained; ++i) {
        CurrentTalentPoint = UserLevel + 1;
        QuestsManager::Instance().Check(CompleteType::LevelUp, 0, 0, 0, UserLevel);
    }
}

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

void UserData::PassBigMap() {
    static const MenuBattleState none;
    const MenuBattleState& battle = IBattleWorld::Current ? IBattleWorld::Current->Menu() : none;
    int passCount = -1;
    if (const BigMapInfo* map = MapAt(SelectedBigMapIndex)) {
        // The pass count is kept as stored (the quest rows match on it); the entry only comes to exist.
        passCount = LevelPassCountDic.contains(map->Id) ? LevelPassCountDic.at(map->Id) : 0;
        LevelPassCountDic[map->Id] = passCount;
        int& best = LevelPassTimeDic[map->Id];
        best = std::max(best, battle.LevelPlaySeconds);
    }
    // Only a win of the newest open map opens the next one and its rewards.
    if (OpenBigMapIndex == SelectedBigMapIndex) {
        const auto& maps = GameDataManager::BigMapInfos();
        const int mapCount = maps ? static_cast<int>(maps->size()) : 0;
        // The newest open map can lie below the highest passed one when a newer table has fewer maps than
        // the profile passed; a win there keeps the progress the player has.
        PassedBigMapIndex = std::max(PassedBigMapIndex, SelectedBigMapIndex);
        OpenBigMapIndex = std::min(OpenBigMapIndex + 1, mapCount - 1);
        GrantUnlockRewards();
    }
    ReportMapPassed(passCount, battle);
    QuestsManager::Instance().UpdateQuests();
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
    if (!MayWrite("SetIsFirstLowChestOver")) return;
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
    if (MayWrite("UpdateSecretMissionUnlock"))
        SettingsStoreJson::SetObject(Store(), Texts::PPKey_SecretMissionUnlockDic, SecretMissionUnlockDic);
}

void UserData::UpdateSecretMissionStartTime(const SecretMissionInfo& info) {
    SecretMissionStartTimeDic[info.Id] = ProfileTime::Now();
    if (!MayWrite("UpdateSecretMissionStartTime")) return;
    SettingsStoreJson::SetObject(Store(), Texts::PPKey_SecretMissionStartTimeDic, SecretMissionStartTimeDic);
}

}  // namespace game
