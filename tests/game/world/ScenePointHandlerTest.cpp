// The anchors' point tool: the records it builds from an anchors tree, the nodes it switches off and on,
// and what a broken tree leaves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/ai/Cover.h"
#include "game/world/ScenePointHandler.h"
#include "game/world/ZoneTemplateInfo.h"
#include "tests/game/world/AnchorFixture.h"

namespace game::test {
namespace {

using namespace anchors;

/// The handler's own error lines (a cover without its box says so too, as it wakes).
int HandlerErrors(const engine::LogCapture& log) {
    // Counting by text leaves out errors logged by other components, so the tests can demand
    // exactly one from the handler.
    int count = 0;
    for (const auto& line : log.Lines())
        if (line.level == engine::LogLevel::Error && line.text.find("ScenePointHandler") != std::string::npos)
            ++count;
    return count;
}

class ScenePointHandlerTest : public AnchorFixture {};

Json LayoutTree() {
    // The braces matter: nlohmann reads a list of pairs that start with a string as an object, and
    // other lists as an array. One level fewer would turn the children array into a single object.
    Json switchers = {{"name", "switchers"},
                      {"children", {{{"name", "S1"}, {"components", {{{"type", "CameraSwitcher"}}}}}}}};
    // The point names sit close together on purpose: 99, 100 and 101 land in three different
    // places, as do 10, 1000 and 101. The viewer is called "101" like a cover point, so it can
    // only be told apart by the node it hangs under.
    Json full =
        Zone("1", {CoverNode("C1", glm::vec3(0.0f), glm::vec3(2.0f, 1.0f, 0.5f))},
             {Point("100"), Point("99"), Point("10"), Point("11"), Point("12"), Point("1000"), Point("101"),
              Point("801"), Point("800"), Point("8001"), Point("2"), Point("21"), Point("2101")},
             std::vector<Json>{Point("101")});
    full["children"].push_back(switchers);
    // This zone has no switchers and no viewers, so its viewer list has to stay unset, not empty.
    // It is also inactive, to show that reading a zone switches it on.
    Json plain = Zone("2", {}, {Point("101"), Point("301")});
    plain["active"] = false;
    return Root({Area("A1", "F1", {full, plain}), Area("B1", "x", {PlainZone("1")}),
                 Area("C9", "y", {PlainZone("1")})});
}

TEST_F(ScenePointHandlerTest, ItBuildsTheAreasAndZonesOfTheTreeAndSortsThePointsByName) {
    engine::Node* root = Instantiate(LayoutTree());
    auto* handler = root->GetComponent<ScenePointHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->Problem().empty());

    // A normal and a boss area; the area named neither way is walked but stored nowhere.
    EXPECT_EQ(handler->Datas.Names, (std::vector<std::string>{"A1F1", "B1x"}));
    EXPECT_EQ(handler->BossDatas.Names, (std::vector<std::string>{"B1x"}));
    ASSERT_EQ(handler->Datas.InfoLists.size(), 2u);
    ASSERT_EQ(handler->BossDatas.InfoLists.size(), 1u);
    // Both lists hold the same record for the boss area, not two equal ones, so a change made
    // through one is seen through the other.
    EXPECT_EQ(handler->BossDatas.InfoLists[0], handler->Datas.InfoLists[1]);
    EXPECT_TRUE(log.Contains("Datas count: 2", engine::LogLevel::Debug));
    EXPECT_TRUE(log.Contains("BossDatas count: 1", engine::LogLevel::Debug));

    const auto& zones = handler->Datas.InfoLists[0]->Infos;
    ASSERT_EQ(zones.size(), 2u);
    const ZoneTemplateInfo& zone = *zones[0];
    EXPECT_EQ(zone.Id, 1);
    // The name joins the area, its child node and the zone: "A1" + "F1" + "_" + "1".
    EXPECT_EQ(zone.AFName, "A1F1_1");
    EXPECT_EQ(handler->Datas.InfoLists[1]->Infos[0]->AFName, "B1x_1");
    EXPECT_EQ(NameOf(zone.SpawnPoint), "100");
    EXPECT_EQ(NameOf(zone.ExitPoint), "99");
    EXPECT_EQ(NameOf(zone.BossChestPoint), "10");
    EXPECT_EQ(NameOf(zone.SupportDroneSpawnPoint), "11");
    EXPECT_EQ(NameOf(zone.SupportDroneStopPoint), "12");
    EXPECT_EQ(NameOf(zone.BarracksPoint), "1000");
    EXPECT_EQ(Names(zone.CoverPoints), (std::vector<std::string>{"101"}));
    // The points keep the order of the tree, where 801 comes before 800. They are not sorted by
    // number.
    EXPECT_EQ(Names(zone.PresetPoints), (std::vector<std::string>{"801", "800"}));
    EXPECT_EQ(Names(zone.PatrolPoints), (std::vector<std::string>{"8001"}));
    EXPECT_EQ(Names(zone.EnemyPoints), (std::vector<std::string>{"2", "21", "2101"}));
    EXPECT_TRUE(zone.NewSpawnMode);
    ASSERT_EQ(zone.Covers.size(), 1u);
    ASSERT_TRUE(zone.Switchers.has_value());
    EXPECT_EQ(zone.Switchers->size(), 1u);
    ASSERT_TRUE(zone.ViewerPoints.has_value());
    EXPECT_EQ(Names(*zone.ViewerPoints), (std::vector<std::string>{"101"}));

    const ZoneTemplateInfo& plain = *zones[1];
    EXPECT_FALSE(plain.NewSpawnMode);
    EXPECT_FALSE(plain.ViewerPoints.has_value());
    EXPECT_EQ(Names(plain.EnemyPoints), (std::vector<std::string>{"301"}));
}

TEST_F(ScenePointHandlerTest, PointsCoversAndSwitchersEndHiddenAndShowPointsBringsThemBack) {
    engine::Node* root = Instantiate(LayoutTree());
    engine::Node* zone = root->Find("A1/F1/1", true);
    engine::Node* plain = root->Find("A1/F1/2", true);
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(zone->ActiveSelf());
    EXPECT_TRUE(plain->ActiveSelf());  // inactive in the tree, switched on as a zone
    for (const char* path : {"covers/C1", "points/100", "points/2101", "switchers/S1", "viewers"}) {
        // The second argument lets the search reach inactive nodes, which these all are by now.
        engine::Node* node = zone->Find(path, true);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_FALSE(node->ActiveSelf()) << path;
    }
    // Viewers are hidden through their parent: the viewers node is off while its child keeps its
    // own flag on. The points, in contrast, are switched off one by one.
    EXPECT_TRUE(zone->Find("viewers/101", true)->ActiveSelf());

    root->GetComponent<ScenePointHandler>()->ShowPoints();
    for (const char* path : {"covers/C1", "points/100", "switchers/S1", "viewers", "viewers/101"})
        EXPECT_TRUE(zone->Find(path, true)->ActiveSelf()) << path;
    // A cover that woke finds the box it is made of.
    EXPECT_TRUE(zone->Find("covers/C1")->GetComponent<Cover>()->IsValid());
}

// The text in what labels a failing case, zone is the faulty part put into the tree, and path is
// the node that the error has to name.
struct BadTree {
    const char* what;
    Json zone;
    const char* path;
};

TEST_F(ScenePointHandlerTest, ABrokenTemplateStopsTheRecordsThereWithOneErrorNamingTheFileAndNode) {
    Json noCollider = {{"name", "C2"}, {"components", {{{"type", "Cover"}}}}};
    Json noCover = {{"name", "C3"}, {"components", {{{"type", "BoxCollider"}}}}};
    // Where a whole child is absent, the path ends at the zone. Where a cover is incomplete, it
    // ends at that cover.
    const BadTree cases[] = {
        {"a name that is no number", PlainZone("2a"), "Anchors_Test/A1/F1/2a"},
        {"no covers", {{"name", "2"}, {"children", {{{"name", "points"}}}}}, "Anchors_Test/A1/F1/2"},
        {"no points", {{"name", "2"}, {"children", {{{"name", "covers"}}}}}, "Anchors_Test/A1/F1/2"},
        {"a cover without its box", Zone("2", {noCollider}, {Point("101")}),
         "Anchors_Test/A1/F1/2/covers/C2"},
        {"a box without a cover", Zone("2", {noCover}, {Point("101")}), "Anchors_Test/A1/F1/2/covers/C3"},
    };
    for (const BadTree& bad : cases) {
        // The cases share one log, and the count below has to be exactly one for this case alone.
        log.Clear();
        // The faulty zone stands between two good ones, with a boss area after them. One stored
        // zone therefore means that zone 1 was kept and zone 3 was never reached, and the empty
        // BossDatas shows that the stop holds for later areas too.
        engine::Node* root = Instantiate(Root({Area("A1", "F1", {PlainZone("1"), bad.zone, PlainZone("3")}),
                                               Area("B1", "F1", {PlainZone("1")})}));
        auto* handler = root->GetComponent<ScenePointHandler>();
        EXPECT_EQ(HandlerErrors(log), 1) << bad.what;
        EXPECT_TRUE(log.Contains("Test/Anchors", engine::LogLevel::Error)) << bad.what;
        EXPECT_TRUE(log.Contains(bad.path, engine::LogLevel::Error)) << bad.what;
        EXPECT_NE(handler->Problem().find(bad.path), std::string::npos) << bad.what;
        // What was read before stays; the rest of the tree is not read.
        ASSERT_EQ(handler->Datas.Names, (std::vector<std::string>{"A1F1"})) << bad.what;
        EXPECT_EQ(handler->Datas.InfoLists[0]->Infos.size(), 1u) << bad.what;
        EXPECT_TRUE(handler->BossDatas.Names.empty()) << bad.what;
        // A battle on such anchors builds no chain.
        world->AnchorInfo = root;
        (*GameDataManager::AreaConnectionDic)[map->ConnectionId] = {};
        map->SubLayerCount = 1;
        // Zone 1 was read without trouble, yet it must not end up in the chain on its own: the
        // call fails and leaves the list empty, not partly filled.
        EXPECT_FALSE(world->GetTemplateInfos(nullptr)) << bad.what;
        EXPECT_TRUE(world->zoneTemplateInfos.empty()) << bad.what;
        engine::Object::Destroy(root);
    }
}

}  // namespace
}  // namespace game::test
