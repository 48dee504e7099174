#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/resource/Resources.h"
#include "engine/store/SettingsStore.h"
#include "game/core/GameHelper.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"

namespace game::test {

/// Every table the manager reads, with an empty value of its shape.
inline const std::map<std::string, std::string>& EmptyTables() {
    static const std::map<std::string, std::string> tables = {
        {"BigMapData_A", "[]"},
        {"BigMapData_B", "[]"},
        {"SpawnInfos", "{}"},
        {"Actors", "{}"},
        {"AreaConnection", "{}"},
        {"Weapons_A", "[]"},
        {"Weapons_B", "[]"},
        {"LevelUpRewardInfo_A", "[]"},
        {"LevelUpRewardInfo_B", "[]"},
        {"TalentInfo", "[]"},
        {"AreaUnits", "{}"},
        {"AssignLevelUpRewardInfo", "{}"},
        {"AssignBattleShopRewardInfo", "{}"},
        {"AssignBattleWaveExp", "{}"},
        {"BattleInterveneData", "[]"},
        {"QuestsStaticData", "[]"},
        {"BossGroup", "{}"},
        {"RoleEquipInfo", "[]"},
        {"EquipLevelUpItem", "[]"},
        {"EquipGrowFactor", "[]"},
        {"WeaponWidgetInfo", "[]"},
        {"EquipBuffInfos", "[]"},
        {"BigMapUnlockRewardInfo", "[]"},
        {"SuperFireInfo", "[]"},
        {"SummonIdsByBigMap", "{}"},
        {"BuffData", "[]"},
        {"ActiveSkillInfo", "[]"},
        {"BattleRandomEventInfo", "[]"},
        {"QAndAEventInfo", "[]"},
        {"SecretMissionInfo", "[]"},
        {"texts", "{}"},
        {"images", "{}"},
    };
    return tables;
}

/// A temporary assets root holding a complete, empty data set; tests overwrite the tables they need.
/// The manager, the profile and the tuning constants start from their built-in state.
class DataSetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a '/', which would make a nested folder that TearDown leaves.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root_ = std::filesystem::temp_directory_path() /
                ("redoubt-data-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Datas");
        for (const auto& [name, json] : EmptyTables()) Write("Datas/" + name, json);
        engine::Resources::SetRoot(root_);
        GameDataManager::Clear();
        StaticDatas::ResetToDefaults();
        GameHelper::ResetDeltaTimeClampForTests();
        UserData::PassedBigMapIndex = -1;
        // The profile outside an App lives in one memory-only store per process: each test starts on a
        // first start.
        UserData::Store().DeleteAll();
    }

    void TearDown() override {
        GameDataManager::Clear();
        StaticDatas::ResetToDefaults();
        std::filesystem::remove_all(root_);
    }

    /// Writes "<root>/<path>.json".
    void Write(const std::string& path, const std::string& json) {
        std::filesystem::path file = root_ / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
        engine::Resources::ClearCache();
    }

    /// Removes "<root>/<path>.json".
    void Remove(const std::string& path) {
        std::filesystem::remove(root_ / (path + ".json"));
        engine::Resources::ClearCache();
    }

    std::filesystem::path root_;
};

}  // namespace game::test
