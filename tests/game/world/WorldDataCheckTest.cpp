// The maps' anchors as the battle reads them: the shipped ones pass, and each broken rule of a small
// fixture is one line naming the table, the key and the field.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/template/NodeReader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/BigMapInfo.h"
#include "game/data/DataCheck.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/WorldDataCheck.h"
#include "tests/game/world/AnchorFixture.h"

namespace game::test {
namespace {

using namespace anchors;

// Runs WorldDataCheck::Check on shipped and made-up maps and compares both its report text and the
// number of problems it returns. The made-up cases register anchor templates under test paths,
// write maps, waves and boss groups straight into GameDataManager's tables, and then call Check,
// which finds its input there. Templates and tables are global, so TearDown clears both.
class WorldDataCheckTest : public ::testing::Test {
protected:
    // The component types are registered before a test reads any anchor template.
    void SetUp() override { GameplayComponentTypes::Register(); }
    void TearDown() override {
        engine::TemplateLibrary::Clear();
        GameDataManager::Clear();
    }
    static void RegisterAnchors(const std::string& path, const Json& root) {
        // The reader's result is dereferenced at once, so the root must be readable as a node.
        // Errors inside the anchors, such as a bad zone name, come to light only when the check
        // uses the template.
        engine::TemplateLibrary::RegisterTemplate(path, *engine::NodeReader::Read(root, path));
    }
    static std::shared_ptr<BigMapInfo> Map(const std::string& anchors, int waves,
                                           std::vector<int> bossGroups = {}) {
        // Sets only the fields that each case needs and leaves the rest at their defaults. No id
        // is given, since the report names a map by its position in the table.
        auto map = std::make_shared<BigMapInfo>();
        map->SceneAnchorPath = anchors;
        map->SubLayerCount = waves;
        map->BossGroupIds = std::move(bossGroups);
        return map;
    }

    ScratchApp scratch;
};

TEST_F(WorldDataCheckTest, TheShippedMapsAndAnchorsPass) {
    std::ostringstream tables;
    // An assertion, so the anchor check does not run on top of tables that are themselves broken.
    ASSERT_EQ(DataCheck::CheckShippedData(tables), 0) << tables.str();
    std::ostringstream report;
    EXPECT_EQ(WorldDataCheck::Check(report), 0) << report.str();
    // Also catches a line that was written but not counted.
    EXPECT_TRUE(report.str().empty()) << report.str();
}

TEST_F(WorldDataCheckTest, EachBrokenRuleIsOneLine) {
    // Zone 1 has no point "100" but passes that rule through its cover points. Of those, 101
    // stands half a unit from cover C and passes, while 102 is five units away and is reported.
    // Zone 2 has neither kind. B1F1 is sound and serves as the boss area.
    RegisterAnchors(
        "Test/BrokenAnchors",
        Root({Area("A1", "F1",
                   {Zone("1", {CoverNode("C", glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(2.0f, 1.0f, 0.5f))},
                         {Point("101", glm::vec3(0.0f, 0.0f, -0.5f)),
                          Point("102", glm::vec3(5.0f, 0.0f, 0.0f)), Point("2101")}),
                    Zone("2", {}, {Point("301"), Point("501")})}),
              Area("B1", "F1", {Zone("1", {}, {Point("100")})})}));
    // A zone name that is not a number makes the whole template fail to load. It therefore counts
    // 0 zones and gives two report lines, the load error and the wave count.
    RegisterAnchors("Test/BadAnchors", Root({Area("A1", "F1", {PlainZone("x")})}));
    RegisterAnchors("Test/NoHandler", {{"name", "NoHandler"}});
    // The order fixes the numbers 0 to 3 in the expected lines. The first map asks for 5 waves
    // against 2 zones, as the boss area's zone does not count, and the last names a template that
    // was never registered.
    GameDataManager::bigMapInfosA =
        DataTable<BigMapInfo>{Map("Test/BrokenAnchors", 5, {7}), Map("Test/BadAnchors", 1),
                              Map("Test/NoHandler", 1), Map("Test/Missing", 1)};
    // Placed in A1F1, an ordinary area. It comes second in the group, hence the [1] in its line.
    auto placement = std::make_shared<AssignEnemyAnchor>();
    placement->BossAreaName = "A1F1";
    placement->AnchorId = 100;
    auto boss = std::make_shared<AssignEnemyAnchor>();
    boss->BossAreaName = "B1F1";
    boss->AnchorId = 100;
    // The table has to be created before the line below can write into it.
    GameDataManager::BossGroupInfos.emplace();
    (*GameDataManager::BossGroupInfos)[7] = {boss, placement};

    std::ostringstream report;
    const int problems = WorldDataCheck::Check(report);
    const std::string text = report.str();
    const char* const expected[] = {
        "Datas/BigMapData_A, 0, SceneAnchorPath: cover point '102' of zone 'A1F1_1' stands at no cover\n",
        "Datas/BigMapData_A, 0, SceneAnchorPath: zone 'A1F1_2' has neither a point \"100\" nor a cover "
        "point\n",
        "Datas/BigMapData_A, 0, SubLayerCount: 5 waves, but 'Test/BrokenAnchors' holds 2 zones outside boss "
        "areas\n",
        "Datas/BossGroup, 7, [1].BossAreaName: 'A1F1' is no boss area of 'Test/BrokenAnchors' "
        "(Datas/BigMapData_A 0)\n",
        "Datas/BigMapData_A, 1, SceneAnchorPath: anchor template 'Test/BadAnchors': ScenePointHandler: "
        "Test/BadAnchors: 'Anchors_Test(Clone)/A1/F1/x' is not a decimal integer",
        "Datas/BigMapData_A, 1, SubLayerCount: 1 waves, but 'Test/BadAnchors' holds 0 zones outside boss "
        "areas\n",
        "Datas/BigMapData_A, 2, SceneAnchorPath: anchor template 'Test/NoHandler' has no ScenePointHandler\n",
    };
    // Looks for each line anywhere in the report, so the order does not matter.
    for (const char* line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    // A missing template is the table check's to report.
    EXPECT_EQ(text.find("Test/Missing"), std::string::npos) << text;
    // Together with the searches this pins the report exactly: seven lines expected, seven
    // problems counted, so an extra problem fails too.
    EXPECT_EQ(problems, static_cast<int>(std::size(expected))) << text;
}

/// Spawn points for each zone's batch rule, and fixed placements at points of the zone they are placed in,
/// on a chain that may branch.
TEST_F(WorldDataCheckTest, ZonesNeedSpawnPointsForTheirRuleAndPlacementsAPointOfTheirZone) {
    // Both maps below use this one template, so the same zones are judged by both rules. B1F1_1
    // has no spawn point for either, and no line is expected for it because it is a boss area.
    RegisterAnchors("Test/Rules",
                    Root({Area("A1", "F1",
                               {Zone("1", {}, {Point("100"), Point("2101"), Point("6001")}),
                                Zone("2", {}, {Point("100"), Point("2401"), Point("6001")}),
                                Zone("3", {}, {Point("100"), Point("6001")})}),
                          Area("A2", "F1", {Zone("1", {}, {Point("100"), Point("512"), Point("6002")})}),
                          Area("A3", "F1",
                               {Zone("1", {}, {Point("100"), Point("801"), Point("8011"), Point("6002")}),
                                Zone("2", {}, {Point("100"), Point("1000")})}),
                          Area("B1", "F1", {Zone("1", {}, {Point("100"), Point("6001")})})}));
    // Old rule: A1F1_3 has no spawn point. New rule everywhere: only A3F1_1 (preset) and A3F1_2
    // (barracks) have their points.
    auto old = Map("Test/Rules", 4, {5});
    old->UseAssignEnemy = true;
    old->AssignStartArea = "A1F1";
    old->ChangeAreaWaveCount = 2;
    // The two ids link the map to its data: 9 picks the wave list in EnemySpawnInfos, 3 the area
    // chain in AreaConnectionDic.
    old->EnemiesId = 9;
    old->ConnectionId = 3;
    // Has no fixed placements, so its lines can come only from the spawn rule.
    auto fresh = Map("Test/Rules", 1);
    fresh->UseNewSpawnRule = true;
    GameDataManager::bigMapInfosB = DataTable<BigMapInfo>{old, fresh};
    // The chain: A1F1's three zones, then A2F1 or A3F1; with two waves a zone the four waves are fought
    // in A1F1_1 and A1F1_2.
    GameDataManager::AreaConnectionDic.emplace();
    (*GameDataManager::AreaConnectionDic)[3]["A1F1"] = {"A2F1", "A3F1"};
    auto at = [](int anchor) {
        AssignEnemyAnchor placement;
        placement.ActorId = 1;
        placement.AnchorId = anchor;
        return placement;
    };
    std::vector<std::shared_ptr<EnemySpawnInfo>> waves(4);
    // The list starts as four null pointers, so each wave is created before its fields are set.
    for (auto& wave : waves) wave = std::make_shared<EnemySpawnInfo>();
    waves[0]->AssignEnemyAnchors = {{at(6001)}};            // zone A1F1_1: there
    waves[1]->AssignEnemyAnchors = {{at(6001), at(6002)}};  // A1F1_1 again: 6002 is not
    waves[2]->FixedPresetEnemys = {at(6001)};               // A1F1_2: there
    waves[2]->FixedReserveEnemys = {at(2101)};              // only in A1F1_1
    waves[3]->FixedPresetEnemys = {at(6002), at(8011)};     // A1F1_2 again; a patrol point is no anchor
    GameDataManager::EnemySpawnInfos.emplace();
    (*GameDataManager::EnemySpawnInfos)[9] = waves;
    auto boss = std::make_shared<AssignEnemyAnchor>();
    boss->BossAreaName = "B1F1";
    boss->AnchorId = 6001;
    // The guard names no area of its own and is checked in the boss's area, so its missing anchor
    // 6003 is reported for B1F1_1.
    auto guard = std::make_shared<AssignEnemyAnchor>();
    guard->AnchorId = 6003;
    GameDataManager::BossGroupInfos.emplace();
    (*GameDataManager::BossGroupInfos)[5] = {boss, guard};

    std::ostringstream report;
    const int problems = WorldDataCheck::Check(report);
    const std::string text = report.str();
    const std::string oldRule = "' spawns by the old rule but has no spawn point (21xx to 24xx or 5xx)\n";
    const std::string newRule =
        "' spawns by the new rule but has neither a preset point (8xx) nor a barracks point (1000)\n";
    // The index in brackets counts from 0 and the wave in the text from 1, so 9[1] is wave 2. Four
    // zones fail the new rule in the second map, since only A3F1's two zones have what it needs.
    const std::string lines[] = {
        "Datas/BigMapData_B, 0, SceneAnchorPath: zone 'A1F1_3" + oldRule,
        "Datas/SpawnInfos, 9[1], AssignEnemyAnchors[0][1].AnchorId: anchor '6002' is not in zone 'A1F1_1', "
        "where wave 2 of Datas/BigMapData_B 0 is fought\n",
        "Datas/SpawnInfos, 9[2], FixedReserveEnemys[0].AnchorId: anchor '2101' is not in zone 'A1F1_2', "
        "where "
        "wave 3 of Datas/BigMapData_B 0 is fought\n",
        "Datas/SpawnInfos, 9[3], FixedPresetEnemys[0].AnchorId: anchor '6002' is not in zone 'A1F1_2', where "
        "wave 4 of Datas/BigMapData_B 0 is fought\n",
        "Datas/SpawnInfos, 9[3], FixedPresetEnemys[1].AnchorId: anchor '8011' is not in zone 'A1F1_2', where "
        "wave 4 of Datas/BigMapData_B 0 is fought\n",
        "Datas/BossGroup, 5, [1].AnchorId: anchor '6003' is not in zone 'B1F1_1' of 'Test/Rules' "
        "(Datas/BigMapData_B 0)\n",
        "Datas/BigMapData_B, 1, SceneAnchorPath: zone 'A1F1_1" + newRule,
        "Datas/BigMapData_B, 1, SceneAnchorPath: zone 'A1F1_2" + newRule,
        "Datas/BigMapData_B, 1, SceneAnchorPath: zone 'A1F1_3" + newRule,
        "Datas/BigMapData_B, 1, SceneAnchorPath: zone 'A2F1_1" + newRule,
    };
    for (const std::string& line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
    EXPECT_EQ(problems, static_cast<int>(std::size(lines))) << text;
}

/// A chain that branches: the wave fought in the area after the branch is checked in both areas.
TEST_F(WorldDataCheckTest, APlacementAfterABranchMustStandInEveryAreaTheChainMayTake) {
    // Anchor 2101 exists in A1F1 and A2F1 but not in A3F1, which has 2102 in its place.
    RegisterAnchors("Test/Branch", Root({Area("A1", "F1", {Zone("1", {}, {Point("100"), Point("2101")})}),
                                         Area("A2", "F1", {Zone("1", {}, {Point("100"), Point("2101")})}),
                                         Area("A3", "F1", {Zone("1", {}, {Point("100"), Point("2102")})})}));
    auto map = Map("Test/Branch", 2);
    map->UseAssignEnemy = true;
    map->AssignStartArea = "A1F1";
    // One wave per zone: the first is fought in A1F1_1, the second past the branch in A2F1_1 or
    // A3F1_1.
    map->ChangeAreaWaveCount = 1;
    map->EnemiesId = 4;
    map->ConnectionId = 4;
    GameDataManager::bigMapInfosA = DataTable<BigMapInfo>{map};
    GameDataManager::AreaConnectionDic.emplace();
    (*GameDataManager::AreaConnectionDic)[4]["A1F1"] = {"A2F1", "A3F1"};
    std::vector<std::shared_ptr<EnemySpawnInfo>> waves(2);
    for (auto& wave : waves) {
        wave = std::make_shared<EnemySpawnInfo>();
        AssignEnemyAnchor placement;
        // Both waves use the same anchor, so the first shows that it passes where it exists.
        placement.AnchorId = 2101;
        wave->AssignEnemyAnchors = {{placement}};
    }
    GameDataManager::EnemySpawnInfos.emplace();
    (*GameDataManager::EnemySpawnInfos)[4] = waves;

    std::ostringstream report;
    EXPECT_EQ(WorldDataCheck::Check(report), 1) << report.str();
    // Compares the whole report, so the branch through A2F1 must stay silent and wave 1 must give
    // no line either.
    EXPECT_EQ(
        report.str(),
        "Datas/SpawnInfos, 4[1], AssignEnemyAnchors[0][0].AnchorId: anchor '2101' is not in zone 'A3F1_1', "
        "where wave 2 of Datas/BigMapData_A 0 is fought\n");
}

}  // namespace
}  // namespace game::test
