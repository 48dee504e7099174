// The random drops of a battle and of the chests (chances, the equipment and material draws, the chest's
// ad counter), the result panels' drop lists and what they grant, and the spawner arming its enemies with
// the battle's drops while the quotas last.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/BattleDropInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/GameDataManager.h"
#include "game/data/QualityInfo.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/hud/DropItem.h"
#include "game/hud/DropWeaponItem.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

// SetUp enters one record for each of these three ids, so a uniform material draw gives each about
// a third. Rows tells the entries apart by these ids, so they must stay distinct.
constexpr int kMaterialA = 900;
constexpr int kMaterialB = 901;
constexpr int kMaterialC = 902;

// Sets the id and the quality and leaves every other field at its default. The record enters no
// table here; the caller puts it into the equipment table or straight into a battle cache.
std::shared_ptr<RoleEquipInfo> Equip(int id, int quality) {
    auto record = std::make_shared<RoleEquipInfo>();
    record->Id = id;
    record->Quality = quality;
    return record;
}

/// An equipment table of ids, each with its qualities, in this order.
void EquipTable(const std::vector<std::pair<int, std::vector<int>>>& ids) {
    // Replaces the whole table, so nothing from an earlier call stays and an empty list leaves an
    // empty table. An id appears through its first quality; one listed without qualities would get
    // no entry.
    GameDataManager::RoleEquipDicByQuality = {};
    for (const auto& [id, qualities] : ids)
        for (int quality : qualities)
            GameDataManager::RoleEquipDicByQuality[id][quality] = Equip(id, quality);
}

// The chest weight of a quality is its base rate times the grow rate to the power of the counted
// ads: 1.0 and 0.5 give 0.03125 at 5 ads.
std::shared_ptr<QualityInfo> Quality(float baseRate, float growRate) {
    auto quality = std::make_shared<QualityInfo>();
    quality->BaseRate = baseRate;
    quality->GrowRate = growRate;
    return quality;
}

/// The draws as (id, quality) pairs, (0, -1) for none.
using Drawn = std::map<std::pair<int, int>, int>;
// Looks the pair up without inserting it, so asking for a pair that was not drawn gives 0 and
// leaves the tally as it was.
int At(const Drawn& drawn, int id, int quality) {
    auto found = drawn.find(std::make_pair(id, quality));
    return found == drawn.end() ? 0 : found->second;
}
// A null result is counted as (0, -1), so the counts add up to the number of draws. That works
// while no table in these tests uses the id 0.
template <typename Draw>
Drawn Tally(int draws, Draw&& draw) {
    Drawn drawn;
    for (int i = 0; i < draws; ++i) {
        std::shared_ptr<const RoleEquipInfo> equip = draw();
        ++drawn[equip ? std::make_pair(equip->Id, equip->Quality) : std::make_pair(0, -1)];
    }
    return drawn;
}

/// A material list entry: diamond (-1) or material id, count, index.
struct Row {
    int id;
    int count;
    int index;
    // Comparing two lists of rows needs this equality; it covers the index too, so a right count
    // at the wrong cache position still fails.
    bool operator==(const Row&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints a failed row in readable form
// instead of as raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << "{" << row.id << " x" << row.count << " at " << row.index << "}";
}

/// The rolls and the lists on a headless app: the tables are written here, the profile starts empty, the
/// menu holds the battle's caches, and the entry templates carry their entry component and a popup.
class DropRollTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        // Empties the data tables first, so the material draws see just the three records written
        // below.
        GameDataManager::Clear();
        UserData::LoadUserData();
        UserData::SelectedBigMapIndex = 0;
        menu = SetBattleRunning(true);
        for (int id : {kMaterialA, kMaterialB, kMaterialC}) {
            auto material = std::make_shared<EquipLevelUpItem>();
            material->Id = id;
            GameDataManager::EquipLevelUpItemDic[id] = material;
        }
        // The builder runs on the root of a new entry. The GroupDesc child stands for the
        // description popup that closing the popups has to hide.
        itemTemplate = engine::TemplateLibrary::RegisterTemplate("Test/DropItem", [](engine::Node& root) {
            root.AddComponent<DropItem>();
            engine::Node::Create("GroupDesc", &root);
        });
        equipTemplate =
            engine::TemplateLibrary::RegisterTemplate("Test/DropWeaponItem", [](engine::Node& root) {
                root.AddComponent<DropWeaponItem>();
                engine::Node::Create("GroupDesc", &root);
            });
        list = engine::Node::Create("List");
        // A fixed seed makes the random counts repeatable, so the tolerances below either hold on
        // every run or on none. Code that draws additional numbers shifts the sequence and may
        // move the counts.
        engine::Random::Seed(5);
    }
    void TearDown() override {
        // The drop tables and the ad cap are static and outlive the fixture. Without this reset a
        // test that writes them, such as the one raising the cap to 7, would change the tests
        // after it.
        StaticDatas::ResetToDefaults();
        UserData::SelectedBigMapIndex = 0;
        // The app goes before the templates and data tables are cleared, so its nodes are torn
        // down while those are still there.
        scratch.app.reset();
        engine::TemplateLibrary::Clear();
        EventDispatcher::Cleanup();
        GameDataManager::Clear();
    }

    std::shared_ptr<const EquipLevelUpItem> Material(int id) {
        // The result of the lookup is used unchecked, so the id must be in the table. SetUp
        // provides the three material ids; a test that empties the table must not call this
        // afterwards.
        return GameDataManager::EquipLevelUpItemDic.find(id)->second;
    }
    // Appends to the cache and clears nothing, so a second call plays further pickups in the same
    // battle.
    void Pick(std::initializer_list<int> materials) {
        for (int id : materials) menu->LevelCacheItems.push_back(Material(id));
    }
    // Uses find, because operator[] would create an entry of 0 in the profile just by asking.
    static int Held(int material) {
        auto found = UserData::EquipLevelUpItemDic.find(material);
        return found == UserData::EquipLevelUpItemDic.end() ? 0 : found->second;
    }
    // Reads the entries in child order. Equipment entries share the same parent node, which is why
    // those without a DropItem are passed over.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int i = 0; i < list->ChildCount(); ++i) {
            const DropItem* item = list->GetChild(i)->GetComponent<DropItem>();
            if (!item) continue;  // an equipment entry
            // The material is followed for non-diamond entries alone; a diamond entry is reported
            // with -1 before its material is touched.
            rows.push_back(
                {item->isDiamond ? -1 : item->equipLevelUpItem->Id, item->DropItemCount(), item->index});
        }
        return rows;
    }
    /// The panel's rebuild: the old entries go, the lists are filled again.
    void Rebuild() {
        // Takes child 0 each time because the children move up. Detaching is what makes ChildCount
        // fall at once; the loop does not depend on when Destroy removes the node.
        while (list->ChildCount() > 0) {
            engine::Node* child = list->GetChild(0);
            child->SetParent(nullptr);
            engine::Object::Destroy(child);
        }
        GameHelper::UpdateDropEquips(equipTemplate, list);
        GameHelper::UpdateDropItems(itemTemplate, list);
    }

    ScratchApp scratch;
    GameMenu* menu = nullptr;
    std::shared_ptr<const engine::Template> itemTemplate;
    std::shared_ptr<const engine::Template> equipTemplate;
    engine::Node* list = nullptr;
};

// --- chances --------------------------------------------------------------------------------------------

TEST_F(DropRollTest, TheBattleChanceGrowsByMapAndByWholeWaveSteps) {
    // The expected chance is the base rate times 1.05 for each map after the first, times 1.2 for
    // each full five waves. Map 3 at wave 10 gives 0.015 * 1.05^2 * 1.2^2, about 0.0238.
    struct Case {
        const char* what;
        bool items;
        int map;
        int wave;
        float chance;
    };
    const float item = 0.015f;
    for (const Case& c : {
             Case{"map 1, wave 4: no step yet", true, 1, 4, item},
             Case{"map index 0 counts as 1", true, 0, 4, item},
             Case{"map 1, wave 5: one step", true, 1, 5, item * 1.2f},
             Case{"map 1, wave 9: still one step", true, 1, 9, item * 1.2f},
             Case{"map 3, wave 10", true, 3, 10, item * 1.05f * 1.05f * 1.2f * 1.2f},
             Case{"equipment, map 2, wave 0", false, 2, 0, 0.005f * 1.05f},
         }) {
        SCOPED_TRACE(c.what);
        // The chance takes the wave as an argument but reads the map from the profile, so the
        // index must be set before the call.
        UserData::SelectedBigMapIndex = c.map;
        const BattleDropInfo& info =
            c.items ? *StaticDatas::BattleItemDropInfo : *StaticDatas::BattleEquipDropInfo;
        // The tolerance leaves room for float rounding when the factors are multiplied in another
        // order.
        EXPECT_NEAR(GameHelper::BattleDropChance(info, c.wave), c.chance, 1e-7f);
    }
    UserData::SelectedBigMapIndex = 3;
    // Checks the last item case against a plain number, so a mistake shared by the factors written
    // above would still show.
    EXPECT_NEAR(GameHelper::BattleDropChance(*StaticDatas::BattleItemDropInfo, 10), 0.0238, 1e-4);
}

// A plain division by the width would give 0/0 at wave 0 and infinity at wave 12, so both waves
// are tried. The map index is 0 here and adds no factor, which leaves the base rate of 0.015.
TEST_F(DropRollTest, AWaveWidthOfZeroGivesNoWaveStepsInsteadOfAnEndlessOrNoChance) {
    // Works on a copy, so the shared default record keeps its width.
    BattleDropInfo info = *StaticDatas::BattleItemDropInfo;
    info.GrowWidth = 0.0f;
    EXPECT_FLOAT_EQ(GameHelper::BattleDropChance(info, 0), 0.015f);
    EXPECT_FLOAT_EQ(GameHelper::BattleDropChance(info, 12), 0.015f);
}

// With both growth factors at 1 neither the map nor wave 3 changes anything, and the chance equals
// the base rate handed to the lambda.
TEST_F(DropRollTest, ADropHappensWhenTheDrawIsAtMostTheChance) {
    BattleDropInfo info;
    info.SceneGrow = 1.0f;
    info.WaveGrow = 1.0f;
    info.GrowWidth = 5.0f;
    auto count = [&info](float baseRate) {
        info.BaseRate = baseRate;
        int drops = 0;
        for (int i = 0; i < 4000; ++i) drops += GameHelper::HaveBattleDrop(info, 3) ? 1 : 0;
        return drops;
    };
    EXPECT_EQ(count(1.0f), 4000) << "a draw of 1 is at most a chance of 1";
    EXPECT_EQ(count(0.0f), 0);
    // The standard deviation of 4000 draws at 0.25 is about 27, so 90 is a little over three of
    // them.
    EXPECT_NEAR(count(0.25f), 1000, 90);
}

// --- equipment and material draws -------------------------------------------------------------------------

TEST_F(DropRollTest, TheEquipmentIdIsUniformAndTheQualityFollowsTheWeightsAQualityTheIdLacksGivesNone) {
    // Id 42 lacks quality 1, while the weights 1 and 3 pick quality 1 in three of four draws. The
    // id and the quality are drawn independently, so some draws must land on the missing pair.
    EquipTable({{40, {0, 1}}, {41, {0, 1}}, {42, {0}}, {43, {0, 1}}});
    const std::vector<float> weights = {1.0f, 3.0f};
    // Of 8000 draws each id gets about 2000, split into 500 at quality 0 and 1500 at quality 1.
    Drawn drawn = Tally(8000, [&weights] { return GameHelper::GetDropEquip(weights); });
    for (int id : {40, 41, 43}) {
        SCOPED_TRACE(id);
        EXPECT_NEAR(At(drawn, id, 0) + At(drawn, id, 1), 2000, 150) << "each id a quarter of the draws";
        EXPECT_NEAR(At(drawn, id, 1), 1500, 120) << "quality 1 three times as likely as 0";
    }
    // Id 42 keeps its quarter of the draws: 500 become pieces and the other 1500 become no drop. A
    // redraw or a fallback to quality 0 would shift these counts.
    EXPECT_NEAR(At(drawn, 42, 0), 500, 80);
    EXPECT_NEAR(At(drawn, 0, -1), 1500, 120) << "42 at quality 1 is no drop; the draw does not move on";
    EXPECT_EQ(drawn.count(std::make_pair(42, 1)), 0u);
}

TEST_F(DropRollTest, EquipmentDrawsGiveNoneOnEmptyTablesOrWithoutAWeight) {
    EquipTable({{40, {0, 1}}});
    // An empty weight list and one whose sum is 0 both leave no quality to choose, and the draw
    // must return null instead of falling back to the first or last quality.
    for (const std::vector<float>& weights : {std::vector<float>{}, std::vector<float>{0.0f, 0.0f}}) {
        Drawn drawn = Tally(50, [&weights] { return GameHelper::GetDropEquip(weights); });
        EXPECT_EQ(At(drawn, 0, -1), 50);
    }
    // The result is dereferenced directly; this holds because the one id in the table has quality
    // 1 and quality 0 has no weight.
    EXPECT_EQ(GameHelper::GetDropEquip({0.0f, 1.0f})->Quality, 1) << "only quality 1 weighs";
    EquipTable({});
    EXPECT_EQ(GameHelper::GetDropEquip({1.0f}), nullptr);
    // Emptying the material table covers the battle draw and the chest draw, which both take their
    // material from it.
    GameDataManager::EquipLevelUpItemDic = {};
    EXPECT_EQ(GameHelper::GetDropItem(), nullptr);
    int count = 0;
    EXPECT_EQ(GameHelper::GetChestDropItem(count), nullptr);
}

TEST_F(DropRollTest, MaterialsAreUniformAndAChestStackHoldsTwoToTenBothIncluded) {
    std::map<int, int> materials;
    std::map<int, int> counts;
    for (int i = 0; i < 3000; ++i) {
        // Starts outside the valid range, so a call that left the count unset would show up as a
        // smallest count of -1.
        int count = -1;
        std::shared_ptr<const EquipLevelUpItem> material = GameHelper::GetChestDropItem(count);
        ASSERT_NE(material, nullptr);
        ++materials[material->Id];
        ++counts[count];
    }
    // 3000 draws over three materials give 1000 each, with a standard deviation of about 26.
    for (int id : {kMaterialA, kMaterialB, kMaterialC}) EXPECT_NEAR(materials[id], 1000, 100) << id;
    // The map is sorted by count, so its first and last keys are the smallest and largest stack
    // drawn. With nine distinct keys between 2 and 10 there is no gap.
    EXPECT_EQ(counts.begin()->first, 2);
    EXPECT_EQ(counts.rbegin()->first, 10);
    EXPECT_EQ(counts.size(), 9u) << "every count from 2 to 10 comes up";
}

TEST_F(DropRollTest, TheBattlesRollsAllocateNothing) {
    EquipTable({{40, {0, 1, 2}}, {41, {0, 1, 2}}});
    const std::vector<float> weights = {0.6f, 0.3f, 0.1f};
    const BattleDropInfo& info = *StaticDatas::BattleItemDropInfo;
    int drops = 0;
    // Read after the tables and the weights are built, since building those allocates. Nothing
    // that allocates may be put between this line and the second reading.
    const uint64_t before = benchsupport::AllocationCount();
    for (int i = 0; i < 200; ++i) {
        drops += GameHelper::HaveBattleDrop(info, i) ? 1 : 0;
        drops += GameHelper::GetDropEquip(weights) ? 1 : 0;
        drops += GameHelper::GetDropItem() ? 1 : 0;
    }
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
    // Each id has all three weighted qualities and the materials are there, so those two draws
    // give 400 hits. Going above 400 needs the battle roll to hit too: from wave 120 its chance is
    // 0.015 * 1.2^24, about 1.19, which is certain.
    EXPECT_GT(drops, 400);
}

// --- chest equipment --------------------------------------------------------------------------------------

TEST_F(DropRollTest, TheChestAdCountRaisesTheGrowthOnlyUpToItsCap) {
    // Quality 0 halves with each counted ad, quality 1 stays at 1/48: at 5 ads 0.03125 against 0.0208.
    EquipTable({{50, {0, 1}}});
    const std::vector<std::shared_ptr<QualityInfo>> qualities = {Quality(1.0f, 0.5f),
                                                                 Quality(1.0f / 48.0f, 1.0f)};
    // Reseeding makes runs comparable draw by draw: equal weights give the same list, and other
    // weights change it somewhere. The equality checks below rest on this, not on statistics.
    auto draws = [&qualities](int adCount, uint32_t seed) {
        engine::Random::Seed(seed);
        std::vector<int> drawn;
        for (int i = 0; i < 400; ++i) {
            // The call takes the ad count by reference and may reset it, so each draw starts from
            // a fresh copy.
            int ads = adCount;
            std::shared_ptr<const RoleEquipInfo> equip = GameHelper::GetChestDropEquip(qualities, ads);
            EXPECT_EQ(ads, adCount) << "a piece below the reset quality leaves the count";
            drawn.push_back(equip ? equip->Quality : -1);
        }
        return drawn;
    };
    const std::vector<int> seven = draws(7, 21);
    EXPECT_EQ(seven, draws(5, 21)) << "7 ads weigh as 5";
    EXPECT_NE(seven, draws(4, 21)) << "below the cap each ad counts";
    // Quality 1 has 0.0208 of a total weight of 0.0521, which is 40 percent, or 160 of 400 draws.
    EXPECT_NEAR(std::count(seven.begin(), seven.end(), 1), 160, 40) << "quality 1 in 0.0208 / 0.0521";
    // With the cap at 7 the weight of quality 0 falls to 0.5^7, about 0.0078, so quality 1 rises
    // to roughly 73 percent and the same seed gives another list.
    StaticDatas::ChestMaxDropAdCount = 7;
    EXPECT_NE(seven, draws(7, 21)) << "the cap is the table's constant";
}

TEST_F(DropRollTest, AChestPieceOfTheResetQualityOrBetterResetsTheAdCount) {
    EquipTable({{50, {2, 3, 4}}});
    struct Case {
        int quality;
        int adsAfter;
    };
    // Quality 2 keeps the four ads, while 3 and 4 set them to 0, so the cases sit on both sides of
    // the limit.
    for (const Case& c : {Case{2, 4}, Case{3, 0}, Case{4, 0}}) {
        SCOPED_TRACE(c.quality);
        // Four of the five entries stay null and must count as no weight. The one that is filled
        // is then drawn for certain, and the id has that quality.
        std::vector<std::shared_ptr<QualityInfo>> qualities(5);
        qualities[c.quality] = Quality(0.5f, 1.0f);
        int ads = 4;
        std::shared_ptr<const RoleEquipInfo> equip = GameHelper::GetChestDropEquip(qualities, ads);
        ASSERT_NE(equip, nullptr);
        EXPECT_EQ(equip->Quality, c.quality);
        EXPECT_EQ(ads, c.adsAfter);
    }
}

// --- the result lists -------------------------------------------------------------------------------------

TEST_F(DropRollTest, RepeatsOfAMaterialGrowItsEntryWhichKeepsItsFirstCachePosition) {
    struct Case {
        const char* what;
        std::vector<int> cache;
        int diamonds;
        std::vector<Row> rows;
    };
    // The index counts pickups, not entries: in A A B the second entry has index 2. Diamonds take
    // position 0 and move the materials up by one.
    for (const Case& c : {
             Case{"A B A", {kMaterialA, kMaterialB, kMaterialA}, 0, {{kMaterialA, 2, 0}, {kMaterialB, 1, 1}}},
             Case{"A A B", {kMaterialA, kMaterialA, kMaterialB}, 0, {{kMaterialA, 2, 0}, {kMaterialB, 1, 2}}},
             Case{"40 diamonds, A B",
                  {kMaterialA, kMaterialB},
                  40,
                  {{-1, 40, 0}, {kMaterialA, 1, 1}, {kMaterialB, 1, 2}}},
         }) {
        SCOPED_TRACE(c.what);
        // The cases share one profile, so the materials granted by the previous case are removed
        // before the sum is taken.
        UserData::EquipLevelUpItemDic.clear();
        menu->LevelCacheItems.clear();
        // The diamonds come from their own counter and not from the item cache, which is why they
        // are not part of the grant count.
        menu->LevelCacheDiamond = c.diamonds;
        const int diamondsHeld = UserData::Diamond;
        for (int id : c.cache) menu->LevelCacheItems.push_back(Material(id));
        Rebuild();
        EXPECT_EQ(Rows(), c.rows);
        int granted = 0;
        for (int id : {kMaterialA, kMaterialB, kMaterialC}) granted += Held(id);
        EXPECT_EQ(granted, static_cast<int>(c.cache.size())) << "one unit per pickup";
        EXPECT_EQ(UserData::Diamond, diamondsHeld) << "diamonds were granted when picked up";
        for (int i = 0; i < list->ChildCount(); ++i)
            EXPECT_EQ(list->GetChild(i)->LocalScale(), glm::vec3(1.0f));
    }
}

TEST_F(DropRollTest, EachCachedPieceIsGrantedOnceHoweverOftenTheListsAreBuilt) {
    Pick({kMaterialA, kMaterialB, kMaterialA});
    // The piece is put into the cache as the pickup would leave it; the profile does not own it
    // until the lists are built.
    menu->LevelCacheEquips.push_back(Equip(40, 1));
    // The lose panel, then the relive offer's cancel fills it again.
    Rebuild();
    Rebuild();
    EXPECT_EQ(Held(kMaterialA), 2);
    EXPECT_EQ(Held(kMaterialB), 1);
    EXPECT_EQ(UserData::AllEquipDic.size(), 1u);
    // Relived, the battle goes on: a piece picked up later is granted by the next list, the rest is not.
    Pick({kMaterialB});
    menu->LevelCacheEquips.push_back(Equip(41, 2));
    Rebuild();
    EXPECT_EQ(Held(kMaterialA), 2);
    EXPECT_EQ(Held(kMaterialB), 2);
    // The cache is now A B A B, so A stands at 0 and B at 1 with two each, although just the last
    // B was new to the profile.
    EXPECT_EQ((Rows()), (std::vector<Row>{{kMaterialA, 2, 0}, {kMaterialB, 2, 1}})) << "the list shows all";
    ASSERT_EQ(UserData::AllEquipDic.size(), 2u);
    std::vector<std::pair<int, int>> owned;
    for (const auto& [key, item] : UserData::AllEquipDic) {
        owned.emplace_back(item.EquipId, item.Quality);
        // A granted piece starts at level 1, whatever its quality.
        EXPECT_EQ(item.Level, 1);
    }
    EXPECT_EQ(owned, (std::vector<std::pair<int, int>>{{40, 1}, {41, 2}}));
    // The win panel after all that, and the profile read back: nothing more.
    Rebuild();
    // Reading the profile back shows that the grants were saved and that loading adds none again.
    UserData::LoadUserData();
    EXPECT_EQ(Held(kMaterialA), 2);
    EXPECT_EQ(Held(kMaterialB), 2);
    EXPECT_EQ(UserData::AllEquipDic.size(), 2u);
    // The next battle's caches start over.
    menu->LevelCacheItems.clear();
    // The new cache is shorter than the old one. If the earlier grants still counted against it,
    // this A would be skipped and the total would stay at 2.
    Pick({kMaterialA});
    Rebuild();
    EXPECT_EQ(Held(kMaterialA), 3);
}

TEST_F(DropRollTest, EquipmentEntriesSitAtThreeQuartersScaleWithTheirCachePositions) {
    // Both pieces have the same id and quality. Materials would merge into one entry here, but
    // equipment keeps one entry per piece.
    menu->LevelCacheEquips.push_back(Equip(40, 0));
    menu->LevelCacheEquips.push_back(Equip(40, 0));
    GameHelper::UpdateDropEquips(equipTemplate, list);
    ASSERT_EQ(list->ChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const engine::Node* entry = list->GetChild(i);
        const DropWeaponItem* item = entry->GetComponent<DropWeaponItem>();
        EXPECT_EQ(item->index, i);
        EXPECT_EQ(item->parent.Get(), list);
        EXPECT_EQ(item->roleEquipInfo->Id, 40);
        EXPECT_EQ(entry->LocalScale(), glm::vec3(0.75f));
        EXPECT_EQ(entry->LocalPosition(), glm::vec3(0.0f));
    }
    EXPECT_EQ(UserData::AllEquipDic.size(), 2u) << "two pieces of one kind are two pieces";
}

TEST_F(DropRollTest, WithoutATemplateTheListIsEmptyButTheLootIsGranted) {
    engine::LogCapture log;
    Pick({kMaterialC});
    menu->LevelCacheEquips.push_back(Equip(42, 0));
    // The first call has no template and the second has no parent. Each must still write the
    // profile and log one warning, which makes the two counted below.
    GameHelper::UpdateDropItems(nullptr, list);
    GameHelper::UpdateDropEquips(equipTemplate, nullptr);
    EXPECT_EQ(list->ChildCount(), 0);
    EXPECT_EQ(Held(kMaterialC), 1);
    EXPECT_EQ(UserData::AllEquipDic.size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

TEST_F(DropRollTest, ClosingThePopupsHidesTheDescriptionOfEveryEntry) {
    menu->LevelCacheDiamond = 5;
    Pick({kMaterialA, kMaterialB});
    GameHelper::UpdateDropItems(itemTemplate, list);
    ASSERT_EQ(list->ChildCount(), 3);
    // Find without its second argument sees the popup while it is active. After the clearing the
    // lookup passes true, because an inactive child has to be found to be checked.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(list->GetChild(i)->Find("GroupDesc")) << "shown";
    GameHelper::ClearDropEquipDesc(list);
    for (int i = 0; i < 3; ++i) {
        const engine::Node* desc = list->GetChild(i)->Find("GroupDesc", true);
        ASSERT_NE(desc, nullptr);
        EXPECT_FALSE(desc->ActiveSelf());
    }
    // A panel without a list must be accepted; the test passes here if the call returns.
    GameHelper::ClearDropEquipDesc(nullptr);
}

// --- the spawner's drops ----------------------------------------------------------------------------------

/// The shipped tables and characters, a battle world and its spawner.
class SpawnerDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        UserData::LoadUserData();
        // The current battle manager is static, so the previous one is kept and put back in
        // TearDown.
        previousHub = BattleManager::Current;
        BattleManager::Current = std::make_shared<BattleManager>();
        menu = SetBattleRunning(true);
        menu->CurrentSubLevel = 0;
        engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        world->BigMapInfo = std::make_shared<BigMapInfo>();
        // One frame lets the world start before the spawner is added to it.
        scratch.app->Step();
        spawner = engine::Node::Create("EnemySpawner")->AddComponent<EnemySpawner>();
        world->enemySpawner = spawner;
        engine::Random::Seed(3);
    }
    void TearDown() override {
        StaticDatas::ResetToDefaults();
        AudioManager::CleanupAudioSources();
        scratch.app.reset();
        engine::TemplateLibrary::Clear();
        BattleManager::Current = previousHub;
        // The world is gone with the app, so the static pointer must not stay set for the next
        // test.
        IBattleWorld::Current = nullptr;
        EventDispatcher::Cleanup();
        GameDataManager::Clear();
    }
    static std::shared_ptr<BattleDropInfo> Certain(bool drops) {
        // Copies the item record, so the shared one keeps its rate. A base rate of 1 stays certain
        // because the growth factors are above 1, and 0 stays 0 under any of them.
        auto info = std::make_shared<BattleDropInfo>(*StaticDatas::BattleItemDropInfo);
        info->BaseRate = drops ? 1.0f : 0.0f;
        return info;
    }
    // Each call moves the position 3 units along x, so the enemies do not stand inside one
    // another. The result may be null, so the tests check it before use.
    Actor* Place() {
        const glm::quat facing = engine::Quat::Identity();
        return spawner->AddEnemyToWorld(201, nullptr, 0, false, SpawnOrigin::Undefined,
                                        glm::vec3(3.0f * static_cast<float>(placed++), 0.0f, 10.0f), facing,
                                        facing);
    }

    ScratchApp scratch;
    engine::LogCapture log;
    std::shared_ptr<BattleManager> previousHub;
    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
    EnemySpawner* spawner = nullptr;
    int placed = 0;
};

TEST_F(SpawnerDropTest, EnemiesCarryTheBattlesDropsUntilTheQuotasAreSpent) {
    StaticDatas::BattleEquipDropInfo = Certain(true);
    StaticDatas::BattleItemDropInfo = Certain(true);
    // Two pieces and one material for three enemies, with both rolls certain: the first gets both,
    // the second a piece alone, the third nothing.
    world->BattleEquipDropCount = 2;
    world->BattleItemDropCount = 1;
    world->BattleEquipQualityRates = {0.0f, 1.0f};
    std::vector<Actor*> enemies;
    for (int i = 0; i < 3; ++i) {
        enemies.push_back(Place());
        ASSERT_NE(enemies.back(), nullptr);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(enemies[i]->DropEquipInfo, nullptr) << i;
        EXPECT_EQ(enemies[i]->DropEquipInfo->Quality, 1) << "drawn with the battle's quality weights";
    }
    EXPECT_EQ(enemies[2]->DropEquipInfo, nullptr);
    EXPECT_NE(enemies[0]->DropItemInfo, nullptr);
    EXPECT_EQ(enemies[1]->DropItemInfo, nullptr);
    // A drop takes one from its quota, and the third enemy, which finds both at 0, must not push
    // them below it.
    EXPECT_EQ(world->BattleEquipDropCount, 0);
    EXPECT_EQ(world->BattleItemDropCount, 0);
}

TEST_F(SpawnerDropTest, AFailedRollLeavesTheEnemyWithoutADropAndKeepsTheQuota) {
    StaticDatas::BattleEquipDropInfo = Certain(false);
    StaticDatas::BattleItemDropInfo = Certain(false);
    // Unequal quotas show which one was touched if a failed roll took from either of them.
    world->BattleEquipDropCount = 3;
    world->BattleItemDropCount = 5;
    world->BattleEquipQualityRates = {1.0f};
    Actor* enemy = Place();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->DropEquipInfo, nullptr);
    EXPECT_EQ(enemy->DropItemInfo, nullptr);
    EXPECT_EQ(world->BattleEquipDropCount, 3);
    EXPECT_EQ(world->BattleItemDropCount, 5);
}

}  // namespace
}  // namespace game::test
