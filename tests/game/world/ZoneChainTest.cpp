// The battle world's zone chain (new and restored), the loading of a zone's points and covers, the zone
// changes and the point and cover queries, on small anchor trees.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/ai/Cover.h"
#include "game/combat/PropBase.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/world/ZoneTemplateInfo.h"
#include "tests/game/world/AnchorFixture.h"

namespace game::test {
namespace {

using namespace anchors;

// A null entry becomes "(none)", so a chain with a hole fails the comparison with readable names
// and is never dereferenced.
std::vector<std::string> ZoneNames(const ZoneList& zones) {
    std::vector<std::string> names;
    for (const auto& zone : zones) names.push_back(zone ? zone->AFName : "(none)");
    return names;
}

class ZoneChainTest : public AnchorFixture {
protected:
    /// Steps frames until the world's routines are done (at most a few seconds of game time).
    void Run(int frames = 120) {
        // The full count is always stepped, even when the routines end early. A test that needs
        // less game time passes a smaller count.
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }
};

// ---- the chain of a new battle -------------------------------------------------------------------

TEST_F(ZoneChainTest, SevenWavesOverThreeZoneAreasFollowTheConnectionsAndCutTheLastArea) {
    // The start area is read when the chain is built. Fixing it here takes the random choice out
    // of the first link.
    map->AssignStartArea = "A1F1";
    UseAnchors(Root({PlainArea("A1", "F1", 3), PlainArea("A2", "F1", 3), PlainArea("A3", "F1", 3),
                     PlainArea("B1", "F1", 1)}),
               7, {{"A1F1", {"A2F1"}}, {"A2F1", {"A3F1"}}});
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    // The three A areas offer 3 + 3 + 3 = 9 zones for 7 waves. The first two are used whole, which
    // leaves 7 - 6 = 1 zone for the last. B1F1 is a boss area and takes no part.
    EXPECT_EQ(AreaSizes(), (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(world->zoneNames, (std::vector<std::string>{"A1F1", "A2F1", "A3F1"}));
    EXPECT_EQ(ZoneNames(world->zoneTemplateInfos[2]), (std::vector<std::string>{"A3F1_1"}));
    // Both steps, A1F1 to A2F1 and A2F1 to A3F1, follow a connection, so no area index is recorded
    // as a jump.
    EXPECT_TRUE(world->TransportPlayerZoneIndex.empty());
    // The full area is still there for the cover dictionary.
    EXPECT_EQ(world->OriginTemplateInfosDic.at("A3F1").size(), 3u);
}

TEST_F(ZoneChainTest, UsedUpConnectionsDrawAnUnusedNormalAreaAndRecordTheJump) {
    map->AssignStartArea = "A1F1";
    std::set<std::string> drawn;
    // The seeds are fixed, so the draws can be repeated, and twenty of them give both candidate
    // areas a chance to turn up in the set checked after the loop.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(seed);
        // The connections form a loop from A1F1 to A2F1 and back. With one zone per area, three
        // waves need a third area, but the only connection out of A2F1 leads to one already used.
        // A3F1 or A4F1 must therefore be drawn, while B1F1 must not be.
        UseAnchors(Root({PlainArea("A1", "F1", 1), PlainArea("A2", "F1", 1), PlainArea("A3", "F1", 1),
                         PlainArea("A4", "F1", 1), PlainArea("B1", "F1", 1)}),
                   3, {{"A1F1", {"A2F1"}}, {"A2F1", {"A1F1"}}});
        ASSERT_TRUE(world->GetTemplateInfos(nullptr));
        ASSERT_EQ(world->zoneNames.size(), 3u);
        EXPECT_EQ(world->zoneNames[0], "A1F1");
        EXPECT_EQ(world->zoneNames[1], "A2F1");
        EXPECT_TRUE(world->zoneNames[2] == "A3F1" || world->zoneNames[2] == "A4F1") << world->zoneNames[2];
        // The recorded number is the position in zoneNames of the area that was reached without a
        // connection, here the third one.
        EXPECT_EQ(world->TransportPlayerZoneIndex, (std::vector<int>{2}));
        drawn.insert(world->zoneNames[2]);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"A3F1", "A4F1"}));
}

TEST_F(ZoneChainTest, EachChainBuildKeepsOnlyThisSceneBossAreasAndDrawsFromEveryNormalArea) {
    std::set<std::string> starts;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(seed);
        // Stale entries of an earlier battle's scene.
        world->BossTemplateInfosDic["B7F1"] = {};
        world->BossTemplateInfosDic["B8F1"] = {};
        // No start area is assigned in this test, so the first area is drawn, and one wave makes
        // it the whole chain.
        UseAnchors(Root({PlainArea("A1", "F1", 1), PlainArea("A2", "F1", 1), PlainArea("B1", "F1", 1)}), 1);
        ASSERT_TRUE(world->GetTemplateInfos(nullptr));
        // Entries left from before the build would make this 3: B7F1, B8F1 and the scene's own
        // B1F1.
        ASSERT_EQ(world->BossTemplateInfosDic.size(), 1u);
        EXPECT_TRUE(world->BossTemplateInfosDic.contains("B1F1"));
        starts.insert(world->zoneNames.at(0));
    }
    // Both normal areas have to appear over the twenty seeds, and B1F1 may not, since boss areas
    // are never drawn as a start.
    EXPECT_EQ(starts, (std::set<std::string>{"A1F1", "A2F1"}));
}

TEST_F(ZoneChainTest, TooFewAreasForTheWavesBuildNoChainAndNameTheMap) {
    // Only normal areas count towards the waves. A1F1 and A2F1 give 2 + 1 = 3 zones for 5 waves,
    // and the four zones of B1F1 do not help, although 3 + 4 would have been enough.
    UseAnchors(Root({PlainArea("A1", "F1", 2), PlainArea("A2", "F1", 1), PlainArea("B1", "F1", 4)}), 5,
               {{"A1F1", {"A2F1"}}});
    EXPECT_FALSE(world->GetTemplateInfos(nullptr));
    // A refused build leaves both lists empty, so no half-built chain can be mistaken for a usable
    // one.
    EXPECT_TRUE(world->zoneTemplateInfos.empty());
    EXPECT_TRUE(world->zoneNames.empty());
    EXPECT_TRUE(log.Contains("map 77 (Test/Anchors) hold 3 zones for 5 waves", engine::LogLevel::Error));

    // A missing connection entry or anchors without a handler build nothing either.
    GameDataManager::AreaConnectionDic->clear();
    EXPECT_FALSE(world->GetTemplateInfos(nullptr));
    EXPECT_TRUE(log.Contains("names connection 5", engine::LogLevel::Error));
    (*GameDataManager::AreaConnectionDic)[map->ConnectionId] = {};
    // The connection entry has just been put back, so the node without a handler is the one
    // remaining reason for the build to fail.
    world->AnchorInfo = engine::Node::Create("Bare");
    EXPECT_FALSE(world->GetTemplateInfos(nullptr));
    EXPECT_TRUE(log.Contains("carry no ScenePointHandler", engine::LogLevel::Error));
}

TEST_F(ZoneChainTest, EveryShippedMapBuildsOneZonePerWaveAndEachCoverPointFindsItsCover) {
    // This test runs on the shipped tables, so the static data already in place is cleared before
    // they are loaded.
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    for (const auto* table : {&GameDataManager::bigMapInfosA, &GameDataManager::bigMapInfosB}) {
        ASSERT_TRUE(table->has_value());
        // The first star follows the pointer to the table and the second opens the optional, which
        // the assertion above has shown to hold a value.
        for (const auto& shipped : **table) {
            const std::string name = std::to_string(shipped->Id) + " " + shipped->SceneAnchorPath;
            // The same world is reused for each map. Its map info and anchors are both exchanged
            // before the chain is built, because the build reads the two together.
            world->BigMapInfo = shipped;
            engine::Node* anchorsNode = engine::TemplateLibrary::Instantiate(shipped->SceneAnchorPath);
            ASSERT_NE(anchorsNode, nullptr) << name;
            world->AnchorInfo = anchorsNode;
            ASSERT_TRUE(world->GetTemplateInfos(nullptr)) << name;
            size_t zones = 0;
            for (const auto& area : world->zoneTemplateInfos) {
                world->CurrentTemplateInfos = area;
                for (const auto& zone : area) {
                    world->InitPoints(zone, true, false);
                    // One index serves both lists: GetPlayerCover(i) is the cover matched to
                    // PlayerCovers[i], and null means that the point found no cover close enough.
                    for (int i = 0; i < static_cast<int>(world->PlayerCovers.size()); ++i)
                        EXPECT_NE(world->GetPlayerCover(i), nullptr)
                            << name << " " << zone->AFName << " " << i;
                    EXPECT_NE(world->NextAreaTargetCover.Get(), nullptr) << name << " " << zone->AFName;
                    ++zones;
                }
            }
            // The zones are summed over all areas of the chain. A last area that was not cut to
            // the remaining waves would make the sum too large.
            EXPECT_EQ(static_cast<int>(zones), shipped->SubLayerCount) << name;
            engine::Object::Destroy(anchorsNode);
            scratch.app->Step();
        }
    }
    // The library and the tables are reached through static calls and do not belong to this test's
    // world, so what was loaded here is cleared again before the test ends.
    engine::TemplateLibrary::Clear();
    GameDataManager::Clear();
    savedConnections.reset();
    savedUnits.reset();
}

// ---- a restored chain ----------------------------------------------------------------------------

TEST_F(ZoneChainTest, ARestoredChainKeepsTheSavedOrderDropsWhatTheSceneLacksAndMarksJumps) {
    UseAnchors(Root({PlainArea("A1", "F1", 3), PlainArea("A2", "F1", 3), PlainArea("A3", "F1", 3)}), 7,
               {{"A1F1", {"A2F1"}}, {"A2F1", {"A1F1"}}});
    const std::vector<ZoneLinkInfo> links = {
        {"A1F1", {"A1F1_2", "A1F1_9", "A1F1_3"}},  // zone 9 is gone from the scene
        {"Gone", {"Gone_1"}},                      // so is this area
        {"A2F1", {"A2F1_1", "A2F1_2", "A2F1_3"}},
        {"A3F1", {"A3F1_1"}},  // A2F1 has no connection to A3F1
    };
    // Passing saved links asks for the restored chain, while nullptr in the other tests asks for a
    // new one.
    ASSERT_TRUE(world->GetTemplateInfos(&links));
    EXPECT_EQ(world->zoneNames, (std::vector<std::string>{"A1F1", "A2F1", "A3F1"}));
    EXPECT_EQ(ZoneNames(world->zoneTemplateInfos[0]), (std::vector<std::string>{"A1F1_2", "A1F1_3"}));
    // The restored chain has 2 + 3 + 1 = 6 zones although the map has 7 waves. What the scene
    // lacks is dropped and no other zone is added in its place.
    EXPECT_EQ(AreaSizes(), (std::vector<size_t>{2, 3, 1}));
    // Jump positions count the areas that were kept. A3F1 is the fourth saved link, but with
    // "Gone" dropped it stands at index 2.
    EXPECT_EQ(world->TransportPlayerZoneIndex, (std::vector<int>{2}));
}

TEST_F(ZoneChainTest, ARestoredChainTheSceneCannotHoldIsBuiltAnewWithAnError) {
    map->AssignStartArea = "A1F1";
    UseAnchors(Root({PlainArea("A1", "F1", 2), PlainArea("A2", "F1", 2)}), 3, {{"A1F1", {"A2F1"}}});
    // Area A1F1 exists but has no zone 8, and area "Old" does not exist at all, so nothing of the
    // saved chain is left.
    const std::vector<ZoneLinkInfo> links = {{"A1F1", {"A1F1_8"}}, {"Old", {"Old_1"}}};
    ASSERT_TRUE(world->GetTemplateInfos(&links));
    EXPECT_TRUE(log.Contains("a new chain is built", engine::LogLevel::Error));
    EXPECT_EQ(world->zoneNames, (std::vector<std::string>{"A1F1", "A2F1"}));
    // The new chain follows the usual rules: three waves take both zones of A1F1 and one of the
    // two in A2F1.
    EXPECT_EQ(AreaSizes(), (std::vector<size_t>{2, 1}));
}

// ---- a zone's points -----------------------------------------------------------------------------

TEST_F(ZoneChainTest, TheZonesPointsGoToTheTablesByName) {
    // 4203 stands ahead of 4101 on purpose, so that sorted groups can be told from file order.
    // These names are kept in their own list because each one is looked up again as an anchor
    // further down.
    const std::vector<std::string> names = {"4203", "301", "3011", "4001", "2107",
                                            "507",  "512", "6001", "4101"};
    std::vector<Json> points = {Point("100"),  Point("101"),  Point("801"), Point("8011"),
                                Point("8021"), Point("1000"), Point("10")};
    for (const auto& name : names) points.push_back(Point(name));
    UseAnchors(Root({Area("A1", "F1", {Zone("1", {}, points)})}), 1);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->InitPoints(world->zoneTemplateInfos[0][0], true, false);

    // Length matters as well as the leading digits: the three-digit 301 is a patrol point, while
    // the four-digit 3011 is a teleport point.
    EXPECT_EQ(Names(world->EnemyPatrolPoints), (std::vector<std::string>{"301"}));
    EXPECT_EQ(Names(world->EnemyTeleportPoints), (std::vector<std::string>{"3011"}));
    EXPECT_EQ(Names(world->BossPatrolPoints), (std::vector<std::string>{"4001"}));
    ASSERT_EQ(world->BossPatrolGroupPoints.size(), 2u);  // groups in ascending order, not file order
    EXPECT_EQ(Names(world->BossPatrolGroupPoints[0]), (std::vector<std::string>{"4101"}));
    EXPECT_EQ(Names(world->BossPatrolGroupPoints[1]), (std::vector<std::string>{"4203"}));
    // The key of a spawn point is its name without the last two digits: 2107 gives "21", 507 and
    // 512 give "5", and 801 gives "8".
    EXPECT_EQ(Names(world->EnemySpawnPointsDic.at("21")), (std::vector<std::string>{"2107"}));
    EXPECT_EQ(Names(world->EnemySpawnPointsDic.at("5")), (std::vector<std::string>{"507", "512"}));
    EXPECT_EQ(Names(world->EnemySpawnPointsDic.at("8")), (std::vector<std::string>{"801"}));
    EXPECT_EQ(world->EnemySpawnPointsDic.size(), 3u);  // "6001" is an anchor only
    std::vector<std::string> summons;
    for (const auto& point : world->EnemySummonPoints) summons.push_back(point->Name());
    // Summon points keep the order of the file and leave out 801, although that point does have a
    // spawn head.
    EXPECT_EQ(summons, (std::vector<std::string>{"2107", "507", "512"}));
    // Point 801 is in two tables, as a spawn point under the text key "8" and as a preset under
    // the number 801.
    EXPECT_EQ(world->PresetPointDic.at(801)->Name(), "801");
    // A preset's patrol point carries the preset's number plus one more digit, so 8011 belongs to
    // 801. 8021 would need a preset 802.
    EXPECT_EQ(Names(world->PatrolPoints.at(801)), (std::vector<std::string>{"8011"}));
    EXPECT_EQ(world->PatrolPoints.size(), 1u);  // "8021" belongs to no preset of the zone
    EXPECT_EQ(world->PresetAndBarracksPointDic.at(1000)->Name(), "1000");
    EXPECT_EQ(world->BossChestPoint->Name(), "10");
    for (const auto& name : names) EXPECT_EQ(world->GetAnchorById(name)->Name(), name);
    for (const char* name : {"100", "101", "801", "1000", "10"})
        EXPECT_EQ(world->GetAnchorById(name)->Name(), name);
    EXPECT_EQ(world->GetAnchorById("8011"), world->GetNode());  // patrol points are no anchors
    // An unknown name gives the world's own node, not null. A caller that must notice a miss has
    // to compare with that node.
    EXPECT_EQ(world->GetAnchorById("nothing"), world->GetNode());
    EXPECT_EQ(world->CurrentTemplateInfo, world->zoneTemplateInfos[0][0]);
    EXPECT_EQ(world->CurrentAreaName, "A1F1_1");
    EXPECT_TRUE(log.Contains("InitPoints:True", engine::LogLevel::Debug));

    // The spawner's look at a zone reads the same heads and leaves the tables alone.
    const auto heads = world->GetEnemySpawnPointsDic(*world->zoneTemplateInfos[0][0]);
    // Only "21" and "5" come back here. The preset head "8", which InitPoints does enter in the
    // world's table, is not part of this result.
    EXPECT_EQ(heads.size(), 2u);
    EXPECT_EQ(Names(heads.at("5")), (std::vector<std::string>{"507", "512"}));
    // Still three summon points: had the query entered its points as InitPoints does, they would
    // be listed twice.
    EXPECT_EQ(world->EnemySummonPoints.size(), 3u);
}

TEST_F(ZoneChainTest, ASpawnHeadNeverGivesThePointItJustGave) {
    std::vector<Json> points = {Point("101"), Point("2101"), Point("2102"), Point("2103"), Point("2201")};
    UseAnchors(Root({Area("A1", "F1", {Zone("1", {}, points)})}), 1);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->InitPoints(world->zoneTemplateInfos[0][0], true, false);
    for (unsigned seed = 1; seed <= 30; ++seed) {
        engine::Random::Seed(seed);
        // The remembered indices are dropped for each seed, so every pass starts a fresh round and
        // the check of the first three calls holds.
        world->RandomEnemySpawnPointIndexsDic.clear();
        std::vector<engine::Node*> given;
        for (int call = 0; call < 9; ++call) given.push_back(world->GetRandomEnemySpawnPoint("21"));
        // Nine calls make three rounds over the three points of head "21". Within the first round
        // each point must be given once before any comes again.
        const std::set<engine::Node*> firstThree(given.begin(), given.begin() + 3);
        EXPECT_EQ(firstThree.size(), 3u) << "seed " << seed;
        // The pairs that matter most lie where one round meets the next, calls 2 and 3 and calls 5
        // and 6. Shuffling each round by itself could end one on 2103 and start the next with
        // 2103.
        for (size_t i = 1; i < given.size(); ++i)
            EXPECT_NE(given[i], given[i - 1]) << "seed " << seed << " call " << i;
        // Head "22" has a single point, so here the rule against repeats must give way. The point
        // is given again instead of null or an endless search.
        EXPECT_EQ(world->GetRandomEnemySpawnPoint("22")->Name(), "2201");
        EXPECT_EQ(world->GetRandomEnemySpawnPoint("22")->Name(), "2201");
    }
    EXPECT_EQ(world->GetRandomEnemySpawnPoint("23"), nullptr);
    EXPECT_EQ(world->GetRandomEnemySpawnPoint("8"), nullptr);  // the zone has no preset points
}

// ---- covers --------------------------------------------------------------------------------------

TEST_F(ZoneChainTest, CoverPointsMatchTheirCoversAndMoveOntoTheStandPoint) {
    // A tall cover open both sides, 2 wide: its corner stand points lie 1 apart at (+-0.5, 0, -0.5).
    // Point 101 stands 0.8 from both; 102 is near the short cover; 103 near the right end of a cover
    // open only on its left.
    const float behind = std::sqrt(0.8f * 0.8f - 0.25f);
    // The value of behind is the root of 0.64 - 0.25 = 0.39, about 0.6245, so point 101 stands at
    // z -1.1245. Sideways it is 0.5 from either corner, which makes both distances 0.8 and the
    // match a tie.
    UseAnchors(
        Root({Area("A1", "F1",
                   {Zone("1",
                         {CoverNode("Tall", glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(2.0f, 2.0f, 0.5f)),
                          CoverNode("Low", glm::vec3(10.0f, 0.5f, 0.0f), glm::vec3(2.0f, 1.0f, 0.5f)),
                          CoverNode("LeftOnly", glm::vec3(20.0f, 1.0f, 0.0f), glm::vec3(4.0f, 2.0f, 0.5f),
                                    0.0f, true, false),
                          CoverNode("Free", glm::vec3(30.0f, 0.5f, 0.0f), glm::vec3(2.0f, 1.0f, 0.5f))},
                         {Point("101", glm::vec3(0.0f, 0.0f, -0.5f - behind)),
                          Point("102", glm::vec3(10.3f, 0.0f, -0.9f)),
                          Point("103", glm::vec3(21.5f, 0.0f, -0.5f))})})}),
        1);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->InitPoints(world->zoneTemplateInfos[0][0], true, false);
    const auto& points = world->PlayerCovers;
    ASSERT_EQ(Names(points), (std::vector<std::string>{"101", "102", "103"}));

    Cover* tall = world->GetPlayerCover(0);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->GetNode()->Name(), "Tall");
    const glm::vec3 left = points[0]->Position();
    // InitPoints has moved the point's node itself from x 0 to the corner. The tie between the two
    // corners goes to the left one.
    EXPECT_NEAR(left.x, -0.5f, 1e-4f);
    EXPECT_NEAR(left.z, -0.5f, 1e-4f);
    ASSERT_NE(world->GetPlayerCover(1), nullptr);
    EXPECT_EQ(world->GetPlayerCover(1)->GetNode()->Name(), "Low");
    // Point 102 was placed at (10.3, 0, -0.9), which is 0.3 and 0.4, so 0.5 in all, from the low
    // cover's stand point behind its middle.
    EXPECT_LT(glm::distance(points[1]->Position(), glm::vec3(10.0f, 0.0f, -0.5f)), 1e-4f);
    EXPECT_EQ(world->GetPlayerCover(2), nullptr);  // its open corner is 2 away
    // There are only three points, so index 3 is past the end. The query answers null for it, the
    // same as for a point without a cover.
    EXPECT_EQ(world->GetPlayerCover(3), nullptr);

    // The next wave opens at "101"; the covers no player point took are the enemies'.
    EXPECT_EQ(world->NextAreaTargetCover.Get(), tall);
    EXPECT_FALSE(world->NextAreaTargetUsed);
    std::vector<std::string> enemyCovers;
    for (const auto& cover : world->EnemyCovers) enemyCovers.push_back(cover->GetNode()->Name());
    // LeftOnly is here although point 103 stands beside it: a cover leaves the enemies' list only
    // when a player point was matched to it, and being near one is not enough.
    EXPECT_EQ(enemyCovers, (std::vector<std::string>{"LeftOnly", "Free"}));
}

TEST_F(ZoneChainTest, AFirstCoverPointThatMatchesNoCoverLeavesNoTargetCover) {
    UseAnchors(
        Root({Area("A1", "F1",
                   {Zone("1", {CoverNode("Far", glm::vec3(50.0f, 0.5f, 0.0f), glm::vec3(2.0f, 1.0f, 0.5f))},
                         {Point("101", glm::vec3(0.0f, 0.0f, 3.0f))})})}),
        1);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->InitPoints(world->zoneTemplateInfos[0][0], true, false);
    EXPECT_EQ(world->NextAreaTargetCover.Get(), nullptr);
    // The position is kept even without a cover. It equals the anchor's own position exactly,
    // because an unmatched point is not moved.
    EXPECT_EQ(world->NextAreaTargetPos, glm::vec3(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(world->GetPlayerCover(0), nullptr);
}

TEST_F(ZoneChainTest, AFreeCoverIsOneWithoutUsers) {
    std::vector<Json> covers;
    std::vector<Json> points;
    // Three covers stand at x 0, 10 and 20, each with a point right at its stand point, so the
    // player gets all of them. The two added later at z 20 have no point near them and fall to the
    // enemies.
    for (int i = 0; i < 3; ++i) {
        covers.push_back(CoverNode("C" + std::to_string(i), glm::vec3(10.0f * i, 0.5f, 0.0f),
                                   glm::vec3(2.0f, 1.0f, 0.5f)));
        points.push_back(Point("10" + std::to_string(i + 1), glm::vec3(10.0f * i, 0.0f, -0.5f)));
    }
    covers.push_back(CoverNode("E0", glm::vec3(0.0f, 0.5f, 20.0f), glm::vec3(2.0f, 1.0f, 0.5f)));
    covers.push_back(CoverNode("E1", glm::vec3(10.0f, 0.5f, 20.0f), glm::vec3(2.0f, 1.0f, 0.5f)));
    UseAnchors(Root({Area("A1", "F1", {Zone("1", covers, points)})}), 1);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->InitPoints(world->zoneTemplateInfos[0][0], true, false);

    Actor* player = engine::Node::Create("Player")->AddComponent<Actor>();
    player->UniqueId = 1001;
    Actor* enemy = engine::Node::Create("Enemy")->AddComponent<Actor>();
    enemy->UniqueId = 1002;
    // GetFreeCover picks the list by who asks: the current player is offered the covers of the
    // player points, another actor the enemy covers.
    world->CurrentPlayer = player;

    // With false the first free cover in list order is returned, so C0 comes first and C1 follows
    // once C0 has a user.
    EXPECT_EQ(world->GetFreeCover(player, false)->GetNode()->Name(), "C0");
    world->GetPlayerCover(0)->RegisterUser(enemy, glm::vec3(0.0f));
    EXPECT_EQ(world->GetFreeCover(player, false)->GetNode()->Name(), "C1");
    // With true the order is not promised, only that a used cover is left out. Ten calls make it
    // unlikely that C0 is missed by luck.
    for (int i = 0; i < 10; ++i) EXPECT_NE(world->GetFreeCover(player, true)->GetNode()->Name(), "C0");
    // The same enemy is registered on all three covers. Registering on a new cover does not
    // release an earlier one, otherwise one would be free again and the query below would not
    // return null.
    world->GetPlayerCover(1)->RegisterUser(enemy, glm::vec3(0.0f));
    world->GetPlayerCover(2)->RegisterUser(enemy, glm::vec3(0.0f));
    EXPECT_EQ(world->GetFreeCover(player, true), nullptr);

    // The enemy still finds a cover while every player cover is taken, which shows that the two
    // lists are searched apart.
    EXPECT_EQ(world->GetFreeCover(enemy, false)->GetNode()->Name(), "E0");
    world->EnemyCovers[0]->RegisterUser(enemy, glm::vec3(0.0f));
    world->EnemyCovers[1]->RegisterUser(enemy, glm::vec3(0.0f));
    EXPECT_EQ(world->GetFreeCover(enemy, true), nullptr);
}

// ---- zone changes --------------------------------------------------------------------------------

TEST_F(ZoneChainTest, ACompletedZoneSendsItsPropsAndGrenadesAway) {
    UseAnchors(Root({PlainArea("A1", "F1", 2)}), 2);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->CurrentTemplateInfos = world->zoneTemplateInfos[0];
    world->InitPoints(world->CurrentTemplateInfos[0], true, false);

    auto* prop = engine::Node::Create("Mine")->AddComponent<PropBase>();
    // The flag is set before Init, and after Init the prop has to be in the world's list of props
    // to clear.
    prop->DespawnOnWaveClear = true;
    prop->Init(nullptr);
    engine::Node* grenade = engine::Node::Create("Grenade");
    world->FlyingGrenade.emplace_back(grenade);
    // The handle reads null once the node is destroyed, so it can be asked after the frames below,
    // when the raw pointer may no longer be used.
    const engine::Handle<engine::Node> thrown(grenade);
    ASSERT_EQ(world->DespawnOnWaveClearProps.size(), 1u);

    world->IsZoneCompleted = true;
    // The second argument chooses what follows: false starts the same zone again, true goes on to
    // the next one, as the tests below do.
    world->ZoneComplete(false, false);
    // Both lists are empty at once, before any frame has run. The grenade's node itself is checked
    // only after some frames.
    EXPECT_TRUE(world->DespawnOnWaveClearProps.empty());
    EXPECT_TRUE(world->FlyingGrenade.empty());
    Run(30);
    EXPECT_EQ(thrown.Get(), nullptr);
    EXPECT_TRUE(log.Contains("Restart Zone", engine::LogLevel::Debug));
    EXPECT_FALSE(world->IsZoneCompleted);  // the next wave of the same zone may begin
    EXPECT_EQ(world->StartZone, 0);
}

TEST_F(ZoneChainTest, TheNextZoneOfAnAreaThenTheNextAreaThenTheEndOfTheChain) {
    UseAnchors(Root({PlainArea("A1", "F1", 2), PlainArea("A2", "F1", 1)}), 3, {{"A1F1", {"A2F1"}}});
    map->AssignStartArea = "A1F1";
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->CurrentTemplateInfos = world->zoneTemplateInfos[0];
    world->InitPoints(world->CurrentTemplateInfos[0], true, false);
    int areaChanges = 0;
    EventToken token;
    // The listener writes to a local variable by reference, so it is removed with its token before
    // the test returns. Otherwise a later event would write to a dead variable.
    EventDispatcher::AddEventListener(Texts::EventOnChangeBattleArea, token, [&] { ++areaChanges; });

    world->IsZoneCompleted = true;
    world->ZoneComplete(false, true);  // no exit point: straight on
    Run();
    EXPECT_TRUE(log.Contains("Deactive Zone:A1F1_1", engine::LogLevel::Debug));
    EXPECT_TRUE(log.Contains("Init Next Zone:A1F1_2", engine::LogLevel::Debug));
    EXPECT_EQ(world->StartZone, 1);
    EXPECT_EQ(world->CurrentTemplateInfo, world->zoneTemplateInfos[0][1]);
    EXPECT_FALSE(world->IsZoneCompleted);
    // Moving from A1F1_1 to A1F1_2 stays inside one area and needs no ride, so no area change is
    // announced.
    EXPECT_EQ(areaChanges, 0);

    world->ZoneComplete(false, true);
    Run();
    EXPECT_EQ(world->CurrentAreaIndex, 1);
    // StartZone counts within the current area, so it goes back to 0 when CurrentAreaIndex moves
    // on.
    EXPECT_EQ(world->StartZone, 0);
    EXPECT_EQ(world->CurrentTemplateInfo, world->zoneTemplateInfos[1][0]);
    EXPECT_EQ(areaChanges, 0);  // A2F1 follows A1F1

    // The log still holds "Init Next Zone:" lines from the changes above, which would spoil the
    // check that no further zone is started.
    log.Clear();
    world->NextZone(false, false);
    Run();
    EXPECT_EQ(world->CurrentAreaIndex, 1);  // clamped to the last area
    EXPECT_EQ(world->StartZone, 0);
    EXPECT_FALSE(log.Contains("Init Next Zone:", engine::LogLevel::Debug));
    EventDispatcher::RemoveEventListener(Texts::EventOnChangeBattleArea, token);
}

TEST_F(ZoneChainTest, EnteringAnAreaReachedWithoutAConnectionShowsTheAreaChange) {
    // No connections are given, so the second area can only be reached by a jump, and index 1 is
    // recorded for it.
    UseAnchors(Root({PlainArea("A1", "F1", 1), PlainArea("A2", "F1", 1)}), 2);
    map->AssignStartArea = "A1F1";
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    ASSERT_EQ(world->TransportPlayerZoneIndex, (std::vector<int>{1}));
    world->CurrentTemplateInfos = world->zoneTemplateInfos[0];
    world->InitPoints(world->CurrentTemplateInfos[0], true, false);
    int areaChanges = 0;
    EventToken token;
    EventDispatcher::AddEventListener(Texts::EventOnChangeBattleArea, token, [&] { ++areaChanges; });
    world->ZoneComplete(false, true);
    Run();
    // Here the event comes once, because the area entered is in the jump list. In the test above
    // A2F1 was reached through a connection and the count stayed 0.
    EXPECT_EQ(areaChanges, 1);
    EXPECT_EQ(world->CurrentAreaIndex, 1);
    EXPECT_EQ(world->PlayerSpawnAnchor->Name(), "100");
    EventDispatcher::RemoveEventListener(Texts::EventOnChangeBattleArea, token);
}

TEST_F(ZoneChainTest, ThePlayerReachingTheExitRidesToTheNextZoneFacingItsEntry) {
    // Point 99 is the zone's exit point. With it, ZoneComplete first sends the player running
    // there and the zone changes only when NextZone is called.
    std::vector<Json> first = {Point("100"), Point("101"), Point("99", glm::vec3(0.0f, 0.0f, 10.0f))};
    Json entry = Point("100", glm::vec3(5.0f, 0.0f, 40.0f));
    // A turn of 90 degrees about the y axis takes the forward direction from +z to +x, which is
    // what the player must face on arrival.
    entry["rotation"] = {0.0f, 90.0f, 0.0f};
    UseAnchors(Root({Area("A1", "F1", {Zone("1", {}, first), Zone("2", {}, {entry, Point("101")})})}), 2);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->CurrentTemplateInfos = world->zoneTemplateInfos[0];
    world->InitPoints(world->CurrentTemplateInfos[0], true, false);
    Actor* player = engine::Node::Create("Player")->AddComponent<Actor>();
    world->CurrentPlayer = player;
    int areaChanges = 0;
    EventToken token;
    EventDispatcher::AddEventListener(Texts::EventOnChangeBattleArea, token, [&] { ++areaChanges; });

    world->ZoneComplete(false, true);
    EXPECT_TRUE(player->IsRunToExitPoint);
    world->NextZone(true, false);  // what the player calls back at the exit point
    Run();
    // Both zones belong to A1F1, yet the change is announced: the ride through an exit point
    // counts as an area change even within one area.
    EXPECT_EQ(areaChanges, 1);
    EXPECT_EQ(world->StartZone, 1);
    EXPECT_EQ(world->PlayerDeadPos, glm::vec3(5.0f, 0.0f, 40.0f));
    EXPECT_LT(glm::distance(player->GetNode()->Position(), glm::vec3(5.0f, 0.0f, 40.0f)), 1e-4f);
    EXPECT_LT(glm::distance(player->GetNode()->Forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 1e-4f);
    EXPECT_FALSE(player->IsRunToExitPoint);
    EXPECT_EQ(player->CurrentCoverIndex, 0);
    EventDispatcher::RemoveEventListener(Texts::EventOnChangeBattleArea, token);
}

TEST_F(ZoneChainTest, ASmallBossWaveWithoutItsReplacementAreaStaysWithAnError) {
    UseAnchors(Root({PlainArea("A1", "F1", 2)}), 2);
    ASSERT_TRUE(world->GetTemplateInfos(nullptr));
    world->CurrentTemplateInfos = world->zoneTemplateInfos[0];
    // The waves are counted from 1, and the battle is at its first wave here. {1} therefore names
    // the current wave, and {2} below does not.
    world->SmallBossWaves = {1};
    // The zone has no boss-chest point: its small boss needs the replacement area.
    EXPECT_TRUE(world->CheckReplaceSmallBossLevelInfo());
    world->SmallBossWaves = {2};
    EXPECT_FALSE(world->CheckReplaceSmallBossLevelInfo());

    // No area of the scene matches this name, so the request only logs an error and the world
    // stays where it is.
    map->ReplaceSmallBossAFName = "A9F1_1";
    world->DoReplaceSmallBossLevelInfo();
    EXPECT_TRUE(log.Contains("no small boss replace area", engine::LogLevel::Error));
    EXPECT_FALSE(world->IsInReplacedSmallBossArea);

    map->ReplaceSmallBossAFName = "A1F1_2";
    world->DoReplaceSmallBossLevelInfo();
    // The flag changes at once, while the zone itself is loaded during the frames that follow. The
    // zone is therefore compared only after Run, here and on the way back.
    EXPECT_TRUE(world->IsInReplacedSmallBossArea);
    Run();
    EXPECT_EQ(world->CurrentTemplateInfo, world->zoneTemplateInfos[0][0]);  // the area's first zone
    world->TransportBackFromSmallBossArea();
    EXPECT_FALSE(world->IsInReplacedSmallBossArea);
    Run();
    // The way back is found through StartZone, the zone index within area 0, and not through the
    // replacement's name.
    EXPECT_EQ(world->CurrentTemplateInfo, world->zoneTemplateInfos[0][world->StartZone]);
}

}  // namespace
}  // namespace game::test
