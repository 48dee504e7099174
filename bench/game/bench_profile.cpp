// The player profile's load and save on the shipped data set, for a well-filled profile: every weapon
// owned and levelled with attachments fitted, every equipment record owned in every quality, every
// material, talent and secret mission present, every map passed, and a progress record for every quest.
// The store is a file in a temporary folder, as on a device. The load is the start-up's LoadUserData; the
// save is SaveUserData after one change, flushed to the file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/store/SettingsStore.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/GameDataManager.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfo.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/UserData.h"

namespace {

using game::UserData;

/// The shipped tables, a profile store in a temporary file, and a profile with everything in it, saved.
class FilledProfile {
public:
    FilledProfile() {
        engine::Log::SetConsoleEnabled(false);
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        game::StaticDatas::ResetToDefaults();
        game::GameDataManager::Clear();
        game::GameDataManager::LoadStaticDatas();
        folder_ =
            std::filesystem::temp_directory_path() / ("redoubt-bench-profile-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        store_ = engine::SettingsStore::Open(folder_ / "settings.db");
        UserData::UseStore(store_.get());
        UserData::LoadUserData();
        Fill();
        UserData::SaveUserData();
    }

    ~FilledProfile() {
        UserData::UseStore(nullptr);
        store_.reset();
        std::filesystem::remove_all(folder_);
        game::GameDataManager::Clear();
    }

private:
    static void Fill() {
        const auto& maps = game::GameDataManager::BigMapInfos();
        const int mapCount = maps ? static_cast<int>(maps->size()) : 0;
        UserData::PassedBigMapIndex = mapCount - 1;
        UserData::UserLevel = 60;
        for (int map = 0; map < mapCount; ++map) {
            UserData::LevelPassWaveDic[map] = 30;
            UserData::LevelPassLevelDic[map] = 10;
            UserData::LevelPassCountDic[map] = 12;
            UserData::LevelPassTimeDic[map] = 900;
            UserData::EnterLevelTimes[map] = 15;
        }
        UserData::UnlockedWeaponIds.clear();
        for (int id : game::GameDataManager::WeaponIds) {
            UserData::UnlockedWeaponIds.push_back(id);
            UserData::WeaponLevelDic[id] = 20;
            UserData::NewUnlockWeaponIds.push_back(id);
            auto& fitted = UserData::WeaponWidgetDynamicDataDic[id];
            fitted.WeaponId = id;
            for (int kind = 0; kind < 5; ++kind)
                fitted.WidgetSkinIds[static_cast<game::WepaonWidgetType>(kind)] = kind;
        }
        UserData::UnlockedWidgetIds = game::GameDataManager::WeaponWidgetIds;
        int unique = 0;
        for (const auto& [id, qualities] : game::GameDataManager::RoleEquipDicByQuality) {
            for (const auto& [quality, record] : qualities) {
                ++unique;
                UserData::AllEquipDic[unique] = game::EquipDynamicData{unique, id, quality, 10, false, 0};
                UserData::NewEquipIds.push_back(unique);
            }
        }
        UserData::currentItemUniqueId = unique;
        for (const auto& [id, item] : game::GameDataManager::EquipLevelUpItemDic)
            UserData::EquipLevelUpItemDic[id] = 99;
        for (const auto& [id, talent] : game::GameDataManager::TalentDic) UserData::TalentLevelDic[id] = 5;
        for (const auto& [id, talent] : game::GameDataManager::TalentStudyDic)
            UserData::TalentStudyDic[id] = game::TalentStudyDynamicData{id, 3, 63900000000.5, true, false};
        for (const auto& [id, mission] : game::GameDataManager::SecretMissionInfoDic)
            UserData::SecretMissionUnlockDic[id] = true;
        UserData::QuestsDynamicInfoDic.clear();
        if (game::GameDataManager::QuestsStaticDatas) {
            for (const auto& quest : *game::GameDataManager::QuestsStaticDatas) {
                auto& info = game::QuestsManager::Instance().AddQuestDynamicInfo(quest);
                info.Progress = 7;
                info.ParamsCompletedList = quest->CompleteParams;
            }
        }
    }

    std::filesystem::path folder_;
    std::unique_ptr<engine::SettingsStore> store_;
};

void BM_LoadUserData(benchmark::State& state) {
    FilledProfile profile;
    for (auto _ : state) {
        UserData::LoadUserData();
        benchmark::DoNotOptimize(UserData::QuestsDynamicInfoDic.size());
    }
    state.counters["quests"] = static_cast<double>(UserData::QuestsDynamicInfoDic.size());
    state.counters["equips"] = static_cast<double>(UserData::AllEquipDic.size());
    state.counters["weapons"] = static_cast<double>(UserData::UnlockedWeaponIds.size());
}
BENCHMARK(BM_LoadUserData)->Unit(benchmark::kMillisecond);

void BM_SaveUserData(benchmark::State& state) {
    FilledProfile profile;
    // What a battle's end changes: the diamonds, a quest's progress and a map's pass count.
    int generation = 0;
    for (auto _ : state) {
        ++generation;
        UserData::Diamond = generation;
        UserData::QuestsDynamicInfoDic.begin()->second.Progress = generation;
        UserData::LevelPassCountDic[0] = generation;
        benchmark::DoNotOptimize(UserData::SaveUserData());
    }
}
BENCHMARK(BM_SaveUserData)->Unit(benchmark::kMillisecond);

}  // namespace
