/*
 * Sets up the player's static profile at start-up and answers questions about weapon levels and
 * languages. LoadUserData resets the map progress first, because the list of owned weapons is
 * built from it, and then passes the device's language on to GameDataManager. The game data tables
 * have to be loaded before that call, since maps, default weapons and rewards are read from them.
 */
#include "game/data/UserData.h"

#include <algorithm>
#include <string>

#include "engine/app/Application.h"
#include "game/data/BigMapUnlockReward.h"
#include "game/data/GameDataManager.h"
#include "game/data/RewardInfo.h"
#include "game/data/WeaponInfo.h"

namespace game {

namespace {

// Linear search that keeps the list free of duplicates while its order stays that of unlocking.
bool Owns(int weaponId) {
    return std::find(UserData::UnlockedWeaponIds.begin(), UserData::UnlockedWeaponIds.end(), weaponId) !=
           UserData::UnlockedWeaponIds.end();
}

// Owned weapons: the default ones, then the weapon rewards of every map up to the first one not passed.
void LoadWeaponOwnedList() {
    // Emptied first so that a second load does not keep weapons from the one before.
    UserData::UnlockedWeaponIds.clear();
    for (int id : GameDataManager::DefaultUnlockedWeaponIds) {
        if (!Owns(id)) UserData::UnlockedWeaponIds.push_back(id);
    }
    if (!GameDataManager::BigMapUnlockRewards) return;
    const auto& unlocks = *GameDataManager::BigMapUnlockRewards;
    // The bound includes the first map not yet passed: with PassedBigMapIndex at -1 only index 0
    // is visited, with 2 the indexes 0 to 3, cut off at the end of the table.
    for (int i = 0; i <= UserData::PassedBigMapIndex + 1 && i < static_cast<int>(unlocks.size()); ++i) {
        if (!unlocks[i]) continue;
        for (int skill : unlocks[i]->Skills) {
            auto it = GameDataManager::LevelUpRewardDic.find(skill);
            if (it == GameDataManager::LevelUpRewardDic.end() || !it->second) continue;
            const RewardInfo& reward = *it->second;
            if (reward.Type == RewardType::Weapon && !Owns(reward.WeaponId)) {
                UserData::UnlockedWeaponIds.push_back(reward.WeaponId);
            }
        }
    }
}

}  // namespace

void UserData::LoadUserData() {
    PassedBigMapIndex = -1;
    const auto& maps = GameDataManager::BigMapInfos();
    int mapCount = maps ? static_cast<int>(maps->size()) : 0;
    // A new profile gets min(0, mapCount - 1), which is 0 when there are maps and -1 when there
    // are none.
    OpenBigMapIndex = std::min(PassedBigMapIndex + 1, mapCount - 1);
    LoadWeaponOwnedList();
    CurrentLanguage = SystemLanguage();
    GameDataManager::CurrentLanguage = CurrentLanguage;
    GameDataManager::GameLanguage = ConvertLanguage(CurrentLanguage);
    // Comes last, after both language values of GameDataManager have been set.
    GameDataManager::SyncLanguages();
}

void UserData::Start() {}

int UserData::SystemLanguage() {
    return engine::Application::SystemLanguageCode();
}

int UserData::GetWeaponLevel(int weaponId) {
    auto it = GameDataManager::WeaponInfoDic.find(weaponId);
    // An id missing from the dictionary and a null row are treated alike.
    if (it == GameDataManager::WeaponInfoDic.end() || !it->second) return 0;
    if (it->second->NoShowInLib) return 1;
    // No weapon levels are saved yet: every weapon is at the level of one without a saved level.
    return 0;
}

GameLanguage UserData::ConvertLanguage(int systemLanguage) {
    switch (systemLanguage) {
        case 6:
        case 40:
        case 41:
            return GameLanguage::CN;
        case 22:
            return GameLanguage::JP;
        case 23:
            return GameLanguage::KR;
        default:
            return GameLanguage::EN;
    }
}

}  // namespace game
