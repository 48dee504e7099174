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
#include "game/data/GameDataManager.h"
#include "game/world/WorldDataCheck.h"
#include "tests/game/world/AnchorFixture.h"

namespace game::test {
namespace {

using namespace anchors;

class WorldDataCheckTest : public ::testing::Test {
protected:
    void SetUp() override { GameplayComponentTypes::Register(); }
    void TearDown() override {
        engine::TemplateLibrary::Clear();
        GameDataManager::Clear();
    }
    static void RegisterAnchors(const std::string& path, const Json& root) {
        engine::TemplateLibrary::RegisterTemplate(path, *engine::NodeReader::Read(root, path));
    }
    static std::shared_ptr<BigMapInfo> Map(const std::string& anchors, int waves,
                                           std::vector<int> bossGroups = {}) {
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
    ASSERT_EQ(DataCheck::CheckShippedData(tables), 0) << tables.str();
    std::ostringstream report;
    EXPECT_EQ(WorldDataCheck::Check(report), 0) << report.str();
    EXPECT_TRUE(report.str().empty()) << report.str();
}

TEST_F(WorldDataCheckTest, EachBrokenRuleIsOneLine) {
    RegisterAnchors(
        "Test/BrokenAnchors",
        Root({Area("A1", "F1",
                   {Zone("1", {CoverNode("C", glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(2.0f, 1.0f, 0.5f))},
                         {Point("101", glm::vec3(0.0f, 0.0f, -0.5f)),
                          Point("102", glm::vec3(5.0f, 0.0f, 0.0f))}),
                    Zone("2", {}, {Point("301")})}),
              Area("B1", "F1", {Zone("1", {}, {Point("100")})})}));
    RegisterAnchors("Test/BadAnchors", Root({Area("A1", "F1", {PlainZone("x")})}));
    RegisterAnchors("Test/NoHandler", {{"name", "NoHandler"}});
    GameDataManager::bigMapInfosA =
        DataTable<BigMapInfo>{Map("Test/BrokenAnchors", 5, {7}), Map("Test/BadAnchors", 1),
                              Map("Test/NoHandler", 1), Map("Test/Missing", 1)};
    auto placement = std::make_shared<AssignEnemyAnchor>();
    placement->BossAreaName = "A1F1";
    auto boss = std::make_shared<AssignEnemyAnchor>();
    boss->BossAreaName = "B1F1";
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
    for (const char* line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    // A missing template is the table check's to report.
    EXPECT_EQ(text.find("Test/Missing"), std::string::npos) << text;
    EXPECT_EQ(problems, static_cast<int>(std::size(expected))) << text;
}

}  // namespace
}  // namespace game::test
