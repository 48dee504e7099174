// One shipped data table replaced by arbitrary bytes and read again through the record rules, then the whole
// data set checked: a bad table is a DataLoadException or a reported problem, never a crash.
//
// The shipped set is loaded once. An input re-reads only its own table, with what the load builds from it
// (the loader reads only the tables that are absent). Before an input for another table the shipped text of
// the last one is read back the same way, so at most one table differs from the shipped set, the one under
// test, and an input that fails fails again on its own.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resource/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/DataLoadException.h"
#include "game/data/DataCheck.h"
#include "game/data/GameDataManager.h"

namespace {

using game::GameDataManager;

/// The manager's member a table is read into.
struct Member {
    std::function<void()> forget;
    std::function<bool()> present;
};

template <class T>
Member Of(std::optional<T>& member) {
    return {[&member] { member.reset(); }, [&member] { return member.has_value(); }};
}

/// Every table of assets/Datas by file name. A shipped table missing here stops the target at start, so a
/// new table is never left out of the run unnoticed.
std::map<std::string, Member> Members() {
    using M = GameDataManager;
    return {
        {"ActiveSkillInfo", Of(M::ActiveSkillInfos)},
        {"Actors", Of(M::ActorInfos)},
        {"AreaConnection", Of(M::AreaConnectionDic)},
        {"AreaUnits", Of(M::AreaUnits)},
        {"AssignBattleShopRewardInfo", Of(M::AssignBattleShopRewardInfoDic)},
        {"AssignBattleWaveExp", Of(M::AssignBattleWaveExpInfoDic)},
        {"AssignLevelUpRewardInfo", Of(M::AssignLevelupRewardInfoDic)},
        {"BattleInterveneData", Of(M::BattleInterveneDatas)},
        {"BattleRandomEventInfo", Of(M::BattleRandomEventInfos)},
        {"BigMapData_A", Of(M::bigMapInfosA)},
        {"BigMapData_B", Of(M::bigMapInfosB)},
        {"BigMapUnlockRewardInfo", Of(M::BigMapUnlockRewards)},
        {"BossGroup", Of(M::BossGroupInfos)},
        {"BuffData", Of(M::BuffDatas)},
        {"EquipBuffInfos", Of(M::EquipBuffInfos)},
        {"EquipGrowFactor", Of(M::EquipGrowFactors)},
        {"EquipLevelUpItem", Of(M::EquipLevelUpItems)},
        {"LevelUpRewardInfo_A", Of(M::levelUpRewardsA)},
        {"LevelUpRewardInfo_B", Of(M::levelUpRewardsB)},
        {"QAndAEventInfo", Of(M::QAndAEventInfos)},
        {"QuestsStaticData", Of(M::QuestsStaticDatas)},
        {"RoleEquipInfo", Of(M::RoleEquipInfos)},
        {"SecretMissionInfo", Of(M::SecretMissionInfos)},
        {"SpawnInfos", Of(M::EnemySpawnInfos)},
        {"SummonIdsByBigMap", Of(M::SummonIdsByBigMap)},
        {"SuperFireInfo", Of(M::SuperFireInfos)},
        {"TalentInfo", Of(M::Talents)},
        {"WeaponWidgetInfo", Of(M::WeaponWidgetInfos)},
        {"Weapons_A", Of(M::weaponInfosA)},
        {"Weapons_B", Of(M::weaponInfosB)},
        {"images", Of(M::images)},
        {"texts", Of(M::texts)},
    };
}

struct Table {
    std::filesystem::path file;
    std::string shipped;
    Member member;
};

std::vector<Table> tables;
// The table holding the last input's text instead of the shipped one.
const Table* replaced = nullptr;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The input replaces the shipped table it shares the longest opening with, so a seed taken from a table
// file (and most of its mutations) stays with that table.
const Table& TableFor(std::string_view input) {
    const Table* best = &tables.front();
    size_t bestLength = 0;
    for (const Table& table : tables) {
        auto [a, b] = std::mismatch(input.begin(), input.end(), table.shipped.begin(), table.shipped.end());
        const auto length = static_cast<size_t>(a - input.begin());
        if (length > bestLength) {
            best = &table;
            bestLength = length;
        }
    }
    return *best;
}

// Reads the table's file again into the loaded set; false when it does not load.
bool Reread(const Table& table) {
    table.member.forget();
    // A whole load starts these maxima over all weapons from zero; a re-run of the loader only raises them.
    GameDataManager::WeaponMaxAttack = 0;
    GameDataManager::WeaponMaxBallisticOffset = 0.0f;
    GameDataManager::WeaponMaxCapacity = 0;
    GameDataManager::WeaponMaxBulletInventory = 0;
    try {
        GameDataManager::LoadStaticDatas();
        GameDataManager::InitLanguages();
    } catch (const game::DataLoadException&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    const std::filesystem::path root = fuzz::ScratchFolder() / "assets";
    std::filesystem::copy(REDOUBT_SOURCE_DIR "/assets", root, std::filesystem::copy_options::recursive);
    engine::Resources::SetRoot(root);
    std::map<std::string, Member> members = Members();
    for (const auto& entry : std::filesystem::directory_iterator(root / "Datas")) {
        if (entry.path().extension() != ".json") continue;
        auto member = members.find(entry.path().stem().string());
        if (member == members.end()) fuzz::Fail("a shipped table has no entry in Members()");
        tables.push_back({entry.path(), ReadFile(entry.path()), member->second});
    }
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.file < b.file; });
    std::ostringstream report;
    if (game::DataCheck::CheckShippedData(report) != 0)
        fuzz::Fail("the shipped data set does not check clean");
    for (const Table& table : tables) {
        if (!table.member.present()) fuzz::Fail("a table of Members() is not read by the loader");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (tables.empty()) return 0;
    const std::string_view input = fuzz::AsText(data, size);
    const Table& table = TableFor(input);
    if (replaced && replaced != &table) {
        fuzz::WriteFile(replaced->file, replaced->shipped);
        if (!Reread(*replaced) || !replaced->member.present())
            fuzz::Fail("a shipped table does not read back");
    }
    replaced = &table;
    fuzz::WriteFile(table.file, input);
    if (Reread(table)) {
        std::ostringstream report;
        game::DataCheck::CheckData(report);
    }
    return 0;
}
