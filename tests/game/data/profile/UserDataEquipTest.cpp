#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <climits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/UserData.h"
#include "sdk/Analytics.h"
#include "tests/game/data/FakeBattleWorld.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using TextMap = std::map<std::string, std::string>;

/// Views of the three item maps that compare in one line: (key, level, equipped, slot) per entry.
struct ItemView {
    int key;
    int level;
    bool equipped;
    int slot;
    bool operator==(const ItemView&) const = default;
};
std::vector<ItemView> View(const OrderedMap<int, EquipDynamicData>& items) {
    std::vector<ItemView> view;
    for (const auto& [key, item] : items) view.push_back({key, item.Level, item.IsEquiped, item.EquipedSlot});
    return view;
}
void PrintTo(const ItemView& v, std::ostream* os) {
    *os << "{" << v.key << ", L" << v.level << (v.equipped ? ", on " : ", off ") << v.slot << "}";
}

/// Three pieces of equipment: a helmet (40) at every quality, level cap 10, whose level-up material is
/// 900 + quality, an accessory (41) at qualities 0 and 2, and a second helmet (42) at quality 0; three
/// equipment quests, not taken. The profile starts empty on an empty store; the modifier rebuild is counted.
class UserDataEquipTest : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        ProfileTime::SetNowForTesting(ProfileTime::FromCivil(2026, 2, 5, 10, 0, 0));
        // The analytics trace of this test alone.
        engine::Application::SetPersistentDataPath(root_);
        std::string helmets;
        for (int q = 0; q <= 4; ++q) {
            if (q) helmets += ',';
            helmets += fmt::format(
                R"({{"Id": 40, "Type": 0, "Name": "Helm", "Hp": 100, "Quality": {}, "MaxLv": 10, )"
                R"("LevelUpCostId": {}}})",
                q, 900 + q);
        }
        // Helmets grow by 10 health per quality step and level above 1.
        Write("Datas/EquipGrowFactor", R"([{"Type": 0, "Hp": 10}])");
        Write("Datas/RoleEquipInfo",
              "[" + helmets + R"(, {"Id": 41, "Type": 2, "Name": "Ring", "MaxLv": 5, "LevelUpCostId": 800},
                                {"Id": 41, "Type": 2, "Quality": 2}, {"Id": 42, "Type": 0, "Name": "Cap"}])");
        // Quest 1: two equipped items of quality 1 or more; 2: a merge into quality 1; 3: a quality-0 item
        // levelled to 3.
        Write("Datas/QuestsStaticData", R"([
            {"Id": 1, "CompleteType": 16, "CompleteParam1": 1, "CompleteCount": 2},
            {"Id": 2, "CompleteType": 14, "CompleteParam1": 1, "CompleteCount": 1},
            {"Id": 3, "CompleteType": 15, "CompleteParam1": 0, "CompleteCount": 3}])");
        GameDataManager::LoadStaticDatas();
        UserData::LoadUserData();
        UserData::QuestsDynamicInfoDic.clear();
        IBattleWorld::Current = &world_;
        seen_ = world_.influences.EquipProperty;
    }

    void TearDown() override {
        IBattleWorld::Current = nullptr;
        ProfileTime::SetNowForTesting(std::nullopt);
        engine::Application::Reset();
        DataSetFixture::TearDown();
    }

    /// Stores an item directly, as a loaded profile would hold it, and rebuilds the views.
    static void Own(int id, int equipId, int quality, int level, bool equipped = false, int slot = 0) {
        UserData::AllEquipDic[id] = EquipDynamicData{id, equipId, quality, level, equipped, slot};
        UserData::UpdateEquipedEquip();
    }
    /// Whether anything wrote the profile since the store was emptied.
    static bool Saved() { return UserData::Store().HasKey("PPKey_currentItemUniqueId"); }

    /// The "equ_" pairs of every "gt_equ_growup" the analytics SDK received.
    static std::vector<TextMap> GrowthEvents() {
        std::vector<TextMap> events;
        for (const std::string& line : GameHelper::AnalyticsSdk().Lines()) {
            auto json = nlohmann::json::parse(line);
            if (json["call"] != "event" || json["name"] != "gt_equ_growup") continue;
            TextMap pairs;
            for (const auto& [key, value] : json["params"].items()) {
                if (key.starts_with("equ_")) pairs[key] = value.get<std::string>();
            }
            events.push_back(std::move(pairs));
        }
        return events;
    }
    static TextMap Growth(const std::string& id, const std::string& name, const std::string& part,
                          const std::string& quality, const std::string& level, const std::string& source) {
        return {{"equ_id", id},       {"equ_name", name}, {"equ_position", part},
                {"equ_qua", quality}, {"equ_lev", level}, {"equ_source", source}};
    }

    /// Whether the battle world's equipment record was replaced since the last look (the record looked at
    /// is held, so a new one cannot take its address).
    bool Rebuilt() {
        const bool replaced = world_.influences.EquipProperty != seen_;
        seen_ = world_.influences.EquipProperty;
        return replaced;
    }
    /// The battle world's equipment health bonus.
    int EquipHp() const { return world_.influences.EquipProperty->Hp; }

    FakeBattleWorld world_;
    std::shared_ptr<EquipInfluenceData> seen_;
};

TEST_F(UserDataEquipTest, RebuildReleasesItemsInMissingSlotsAndTheLoserOfASharedSlot) {
    // Stored order: 1 in slot 5 (no such slot), 2 in slot 0, 3 unequipped, 4 also in slot 0, 5 in slot 9,
    // 6 in slot 3.
    UserData::Store().SetString("PPKey_AllEquipDic", R"({
        "1": {"Id": 1, "EquipId": 40, "Level": 1, "IsEquiped": true, "EquipedSlot": 5},
        "2": {"Id": 2, "EquipId": 40, "Level": 2, "IsEquiped": true, "EquipedSlot": 0},
        "3": {"Id": 3, "EquipId": 40, "Level": 3},
        "4": {"Id": 4, "EquipId": 40, "Level": 4, "IsEquiped": true, "EquipedSlot": 0},
        "5": {"Id": 5, "EquipId": 40, "Level": 5, "IsEquiped": true, "EquipedSlot": 9},
        "6": {"Id": 6, "EquipId": 41, "Level": 6, "IsEquiped": true, "EquipedSlot": 3}})");
    UserData::LoadUserData();

    EXPECT_THAT(View(UserData::EquipedEquipDic),
                ElementsAre(ItemView{0, 4, true, 0}, ItemView{3, 6, true, 3}));
    EXPECT_THAT(View(UserData::UnequipedEquipDic),
                ElementsAre(ItemView{1, 1, false, 5}, ItemView{2, 2, false, 0}, ItemView{3, 3, false, 0},
                            ItemView{5, 5, false, 9}));
    // The stored view agrees, so the next save writes the repair.
    EXPECT_FALSE(UserData::AllEquipDic.at(1).IsEquiped);
    EXPECT_FALSE(UserData::AllEquipDic.at(2).IsEquiped);
    EXPECT_TRUE(UserData::AllEquipDic.at(4).IsEquiped);
}

TEST_F(UserDataEquipTest, MaterialsAreAddedAndSpentButNeverBelowNone) {
    ASSERT_TRUE(UserData::AddEquipLevelItems(900, 5));
    EXPECT_TRUE(Saved());
    EXPECT_EQ(UserData::Store().GetString("PPKey_EquipLevelUpItemDic"), R"({"900":5})");
    ASSERT_TRUE(UserData::AddEquipLevelItems(900, -5));
    EXPECT_THAT(UserData::EquipLevelUpItemDic, ElementsAre(Pair(900, 0)));

    // Spending what is not held changes nothing and writes nothing.
    UserData::Store().DeleteAll();
    engine::LogCapture log;
    EXPECT_FALSE(UserData::AddEquipLevelItems(900, -1));
    EXPECT_FALSE(UserData::AddEquipLevelItems(901, -3));
    ASSERT_TRUE(UserData::AddEquipLevelItems(902, INT_MAX));
    EXPECT_FALSE(UserData::AddEquipLevelItems(902, 1));
    EXPECT_THAT(UserData::EquipLevelUpItemDic, ElementsAre(Pair(900, 0), Pair(902, INT_MAX)));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
}

TEST_F(UserDataEquipTest, LevelUpNeedsTheRecordRoomBelowTheCapAndTheWholeCost) {
    // From level 4 the step costs 4 materials and 800 diamonds; from level 9, 9 and 1800.
    struct Case {
        const char* what;
        int equipId;
        int level;
        int materials;
        int diamonds;
        bool can;
    };
    const Case cases[] = {
        {"exactly enough", 40, 4, 4, 800, true},
        {"one material short", 40, 4, 3, 5000, false},
        {"one diamond short", 40, 4, 100, 799, false},
        {"last step below the cap", 40, 9, 9, 1800, true},
        {"at the cap with plenty", 40, 10, 1000, 100000, false},
        {"no record", 77, 1, 1000, 100000, false},
    };
    for (const Case& c : cases) {
        UserData::AllEquipDic.clear();
        Own(7, c.equipId, 0, c.level);
        UserData::EquipLevelUpItemDic = {{900, c.materials}};
        UserData::Diamond = c.diamonds;
        EXPECT_EQ(UserData::CheckEquipCanLevelUp(7), c.can) << c.what;
    }
    EXPECT_FALSE(UserData::CheckEquipCanLevelUp(8)) << "no such item";
}

TEST_F(UserDataEquipTest, GainsTakeConsecutiveIdsThatSurviveARestart) {
    UserData::AddOneEquip(40, 2, 1, Texts::EquipDropStageInstance);
    UserData::AddOneEquip(41, 0, 3, Texts::EquipDropStageChest);
    EXPECT_THAT(View(UserData::UnequipedEquipDic),
                ElementsAre(ItemView{0, 1, false, 0}, ItemView{1, 3, false, 0}));
    EXPECT_THAT(UserData::NewEquipIds, ElementsAre(0, 1));
    EXPECT_TRUE(UserData::HasOwnedEquip);
    EXPECT_EQ(UserData::AllEquipDic.at(0).Quality, 2);
    EXPECT_EQ(UserData::AllEquipDic.at(1).EquipId, 41);
    EXPECT_THAT(GrowthEvents(), ElementsAre(Growth("40", "Helm", "头盔", "稀有", "1", "副本"),
                                            Growth("41", "Ring", "佩饰", "普通", "3", "开宝箱")));
    // The six pairs in their order, after the header.
    std::vector<std::string> keys;
    for (const auto& [key, value] : GameHelper::infos) keys.push_back(key);
    EXPECT_THAT(std::vector<std::string>(keys.end() - 6, keys.end()),
                ElementsAre("equ_id", "equ_name", "equ_position", "equ_qua", "equ_lev", "equ_source"));
    // An item without a record is still owned, and not reported.
    UserData::AddOneEquip(77, 0, 1, Texts::EquipDropStageInstance);
    EXPECT_TRUE(UserData::AllEquipDic.contains(2));
    EXPECT_EQ(GrowthEvents().size(), 2u);

    UserData::AllEquipDic.clear();
    UserData::currentItemUniqueId = 0;
    UserData::LoadUserData();
    UserData::AddOneEquip(40, 0, 1, Texts::EquipDropStageInstance);
    EXPECT_EQ(UserData::AllEquipDic.size(), 4u);
    EXPECT_EQ(UserData::AllEquipDic.at(3).EquipId, 40);
    EXPECT_EQ(UserData::currentItemUniqueId, 4);

    // A counter that fell behind the ids in use never overwrites an owned item.
    UserData::currentItemUniqueId = 1;
    UserData::AddOneEquip(41, 0, 1, Texts::EquipDropStageInstance);
    EXPECT_EQ(UserData::AllEquipDic.at(1).Level, 3);
    EXPECT_EQ(UserData::AllEquipDic.at(4).EquipId, 41);
    EXPECT_EQ(UserData::currentItemUniqueId, 5);
}

TEST_F(UserDataEquipTest, EquippingSwapsWithTheSlotsItemAndUnequippingKeepsTheSlot) {
    Own(1, 40, 0, 1);
    Own(2, 40, 1, 2);
    UserData::EquipOneEquip(1, 0);
    EXPECT_THAT(View(UserData::EquipedEquipDic), ElementsAre(ItemView{0, 1, true, 0}));
    EXPECT_TRUE(Saved());
    EXPECT_TRUE(Rebuilt());
    EXPECT_EQ(EquipHp(), 100);

    UserData::EquipOneEquip(2, 0);
    EXPECT_THAT(View(UserData::EquipedEquipDic), ElementsAre(ItemView{0, 2, true, 0}));
    EXPECT_THAT(View(UserData::UnequipedEquipDic), ElementsAre(ItemView{1, 1, false, 0}));
    EXPECT_FALSE(UserData::AllEquipDic.at(1).IsEquiped);
    EXPECT_TRUE(UserData::AllEquipDic.at(2).IsEquiped);
    EXPECT_EQ(EquipHp(), 100 + 10 * 2 * 1);

    UserData::UnequipOneEquip(0);
    EXPECT_TRUE(UserData::EquipedEquipDic.empty());
    EXPECT_THAT(View(UserData::UnequipedEquipDic),
                ElementsAre(ItemView{1, 1, false, 0}, ItemView{2, 2, false, 0}));
    EXPECT_TRUE(Rebuilt());
    EXPECT_EQ(EquipHp(), 0);

    // An empty slot changes no item but still saves and rebuilds.
    UserData::Store().DeleteAll();
    UserData::UnequipOneEquip(3);
    EXPECT_TRUE(Saved());
    EXPECT_TRUE(Rebuilt());
    // The stored items match the views after a reload.
    UserData::LoadUserData();
    EXPECT_TRUE(UserData::EquipedEquipDic.empty());
    EXPECT_EQ(UserData::UnequipedEquipDic.size(), 2u);
}

TEST_F(UserDataEquipTest, EquippingAnItemThatIsNotUnequippedOrIntoNoSlotChangesNothing) {
    Own(1, 40, 0, 1, true, 0);
    Own(2, 40, 0, 2);
    struct Case {
        const char* what;
        int id;
        int slot;
    };
    const Case cases[] = {
        {"the item already equipped", 1, 0},
        {"an equipped item into another slot", 1, 1},
        {"an unknown id", 9, 0},
        {"a slot the table lacks", 2, 5},
        {"a negative slot", 2, -1},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        UserData::EquipOneEquip(c.id, c.slot);
        EXPECT_THAT(View(UserData::EquipedEquipDic), ElementsAre(ItemView{0, 1, true, 0})) << c.what;
        EXPECT_THAT(View(UserData::UnequipedEquipDic), ElementsAre(ItemView{2, 2, false, 0})) << c.what;
        EXPECT_TRUE(UserData::AllEquipDic.at(1).IsEquiped) << c.what;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << c.what;
    }
    EXPECT_FALSE(Saved());
    EXPECT_FALSE(Rebuilt());
    EXPECT_TRUE(GrowthEvents().empty());
}

TEST_F(UserDataEquipTest, LevelUpRaisesTheItemInEveryViewWithoutPayingOrSaving) {
    Own(1, 40, 1, 3, true, 0);
    Own(2, 40, 0, 4);
    UserData::EquipLevelUpItemDic = {{901, 3}, {900, 4}};
    UserData::Diamond = 1000;

    UserData::LevelUpEquip(1);
    UserData::LevelUpEquip(2);
    EXPECT_EQ(UserData::AllEquipDic.at(1).Level, 4);
    EXPECT_EQ(UserData::EquipedEquipDic.at(0).Level, 4);
    EXPECT_EQ(UserData::AllEquipDic.at(2).Level, 5);
    EXPECT_EQ(UserData::UnequipedEquipDic.at(2).Level, 5);
    // Only the equipped item counts: quality 1 at level 4.
    EXPECT_TRUE(Rebuilt());
    EXPECT_EQ(EquipHp(), 100 + 10 * 2 * 3);
    EXPECT_THAT(UserData::EquipLevelUpItemDic, ElementsAre(Pair(901, 3), Pair(900, 4)));
    EXPECT_EQ(UserData::Diamond, 1000);
    EXPECT_FALSE(Saved());
    EXPECT_THAT(GrowthEvents(), ElementsAre(Growth("40", "Helm", "头盔", "优良", "4", "升级"),
                                            Growth("40", "Helm", "头盔", "普通", "5", "升级")));

    // Item 1 now needs 4 of material 901: nothing at all happens.
    UserData::LevelUpEquip(1);
    EXPECT_EQ(UserData::AllEquipDic.at(1).Level, 4);
    EXPECT_FALSE(Rebuilt());
}

TEST_F(UserDataEquipTest, MergeKeepsTheFirstAtTheHighestLevelAndRefundsTheOthers) {
    // Levels 5, 3, 3: the kept item goes to quality 1 at level 5; each level-3 item refunds the materials
    // of levels 1 and 2 (1 + 2) as the quality-1 material.
    Own(1, 40, 0, 3);
    Own(2, 40, 0, 5);
    Own(3, 40, 0, 3);
    UserData::NewEquipIds = {1, 2, 3};
    ASSERT_TRUE(UserData::CompoundEquips({1, 2, 3}));
    EXPECT_THAT(View(UserData::AllEquipDic), ElementsAre(ItemView{1, 5, false, 0}));
    EXPECT_EQ(UserData::AllEquipDic.at(1).Quality, 1);
    EXPECT_THAT(View(UserData::UnequipedEquipDic), ElementsAre(ItemView{1, 5, false, 0}));
    EXPECT_THAT(UserData::EquipLevelUpItemDic, ElementsAre(Pair(901, 6)));
    EXPECT_TRUE(Saved());
    EXPECT_TRUE(Rebuilt());
    EXPECT_THAT(UserData::NewEquipIds, ElementsAre(1, 2, 3));
    // Reported by the kept item's unique id, at its new quality.
    EXPECT_THAT(GrowthEvents(), ElementsAre(Growth("1", "Helm", "头盔", "优良", "5", "合成")));

    // Three items of level 1 refund nothing, so nothing is saved.
    UserData::Store().DeleteAll();
    Own(4, 40, 1, 1);
    Own(5, 40, 1, 1);
    Own(6, 40, 1, 1);
    ASSERT_TRUE(UserData::CompoundEquips({4, 5, 6}));
    EXPECT_EQ(UserData::AllEquipDic.at(4).Quality, 2);
    EXPECT_THAT(UserData::EquipLevelUpItemDic, ElementsAre(Pair(901, 6)));
    EXPECT_FALSE(Saved());
}

TEST_F(UserDataEquipTest, MergedItemIsEquippedOnlyWhereAConsumedItemWas) {
    struct Case {
        const char* what;
        std::vector<int> equippedIds;  // equipped in slot 2 for id 2, slot 3 for id 3, slot 0 for id 1
        bool mergedEquipped;
        int mergedSlot;
    };
    const Case cases[] = {
        {"only the second", {2}, true, 2},
        {"only the first", {1}, false, 0},
        {"first and third", {1, 3}, true, 3},
        {"second and third: the first met", {2, 3}, true, 2},
        {"none", {}, false, 0},
    };
    for (const Case& c : cases) {
        UserData::AllEquipDic.clear();
        const int slots[] = {0, 0, 2, 3};
        for (int id = 1; id <= 3; ++id) {
            const bool on = std::find(c.equippedIds.begin(), c.equippedIds.end(), id) != c.equippedIds.end();
            Own(id, 41, 0, 1, on, on ? slots[id] : 0);
        }
        ASSERT_TRUE(UserData::CompoundEquips({1, 2, 3})) << c.what;
        const EquipDynamicData& merged = UserData::AllEquipDic.at(1);
        EXPECT_EQ(merged.IsEquiped, c.mergedEquipped) << c.what;
        if (c.mergedEquipped) {
            EXPECT_EQ(merged.EquipedSlot, c.mergedSlot) << c.what;
            EXPECT_THAT(View(UserData::EquipedEquipDic),
                        ElementsAre(ItemView{c.mergedSlot, 1, true, c.mergedSlot}))
                << c.what;
        } else {
            EXPECT_TRUE(UserData::EquipedEquipDic.empty()) << c.what;
            EXPECT_TRUE(UserData::UnequipedEquipDic.contains(1)) << c.what;
        }
    }
}

TEST_F(UserDataEquipTest, MergeThatDoesNotQualifyChangesNothing) {
    Own(1, 40, 0, 2);
    Own(2, 40, 0, 3, true, 0);
    Own(3, 40, 0, 4);
    Own(4, 40, 1, 1);
    Own(5, 41, 0, 1);
    Own(6, 40, 4, 1);
    Own(7, 40, 4, 1);
    Own(8, 40, 4, 1);
    struct Case {
        const char* what;
        std::vector<int> ids;
        bool error;  // writes "Compound Equips Error"
    };
    const Case cases[] = {
        {"two ids", {1, 2}, false},
        {"four ids", {1, 2, 3, 3}, false},
        {"unknown first", {9, 2, 3}, false},
        {"kept item at the top quality", {6, 7, 8}, false},
        {"third of another quality", {1, 2, 4}, true},
        {"second of another equipment", {1, 5, 3}, true},
        {"unknown third", {1, 2, 9}, true},
        {"the kept item repeated", {1, 1, 3}, true},
        {"a consumed item repeated", {1, 3, 3}, true},
    };
    const auto before = View(UserData::AllEquipDic);
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(UserData::CompoundEquips(c.ids)) << c.what;
        EXPECT_EQ(View(UserData::AllEquipDic), before) << c.what;
        EXPECT_EQ(UserData::AllEquipDic.at(1).Quality, 0) << c.what;
        EXPECT_EQ(log.Contains("Compound Equips Error", engine::LogLevel::Error), c.error) << c.what;
    }
    EXPECT_TRUE(UserData::EquipLevelUpItemDic.empty());
    EXPECT_FALSE(Saved());
    EXPECT_FALSE(Rebuilt());
    EXPECT_TRUE(GrowthEvents().empty());
}

TEST_F(UserDataEquipTest, EquipmentChangesAreReportedToTheirQuests) {
    for (int id : {1, 2, 3}) {
        QuestsDynamicInfo& info = UserData::QuestsDynamicInfoDic[id];
        info.Id = id;
        info.QuestsState = QuestsState::Doing;
        info.StaticData = GameDataManager::QuestsStaticDataDic.at(id);
    }
    auto progress = [](int id) { return UserData::QuestsDynamicInfoDic.at(id).Progress; };
    auto state = [](int id) { return UserData::QuestsDynamicInfoDic.at(id).QuestsState; };

    Own(1, 40, 1, 1);
    Own(2, 41, 0, 2);
    UserData::EquipOneEquip(1, 0);
    UserData::EquipOneEquip(2, 2);
    EXPECT_EQ(progress(1), 1);
    EXPECT_THAT(UserData::params1, ElementsAre(1, 0));

    // Three quality-0 helmets merge into one of quality 1, equipped in slot 3 where the third was.
    Own(3, 40, 0, 1);
    Own(4, 40, 0, 1);
    Own(5, 40, 0, 2, true, 3);
    ASSERT_TRUE(UserData::CompoundEquips({3, 4, 5}));
    EXPECT_EQ(state(2), QuestsState::Finished);
    EXPECT_EQ(progress(1), 2);
    EXPECT_EQ(state(1), QuestsState::Finished);

    // Levelling the quality-0 ring from 2 to 3.
    UserData::EquipLevelUpItemDic = {{800, 10}};
    UserData::Diamond = 1000;
    UserData::LevelUpEquip(2);
    EXPECT_EQ(progress(3), 3);
    EXPECT_EQ(state(3), QuestsState::Finished);
}

TEST_F(UserDataEquipTest, TheBagListsByQualityOrByPartWithEachEquipmentIdTogether) {
    // (id, equipment, quality, level); 7 has no record.
    const int items[][4] = {{1, 42, 0, 1}, {2, 40, 0, 2}, {3, 41, 0, 1}, {4, 40, 3, 1}, {5, 42, 0, 5},
                            {6, 40, 0, 7}, {7, 77, 0, 1}, {8, 40, 1, 1}, {9, 41, 2, 1}};
    for (const auto& i : items) Own(i[0], i[1], i[2], i[3]);
    auto ids = [] {
        std::vector<int> order;
        for (const EquipDynamicData& item : UserData::SortedUnequipedEquips()) order.push_back(item.Id);
        return order;
    };
    // Among the quality-0 helmets, equipment 42 comes first (its first item is 1), each by level.
    UserData::EquipSortType = EquipSortType::Quality;
    EXPECT_THAT(ids(), ElementsAre(4, 9, 8, 5, 1, 6, 2, 3, 7));
    UserData::EquipSortType = EquipSortType::EquipType;
    EXPECT_THAT(ids(), ElementsAre(4, 8, 5, 1, 6, 2, 9, 3, 7));
}

}  // namespace
}  // namespace game::test
