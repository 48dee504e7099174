#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/ai/tasks/SummonFromBarracks.h"
#include "game/combat/EffectHandler.h"
#include "game/core/GamePoolManager.h"
#include "game/data/ActorInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/menu/GameMenu.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {
namespace {

using Candidate = SummonFromBarracks::Candidate;
using nlohmann::json;

/// How often each id was drawn.
std::map<int, int> Tally(const std::vector<int>& picks) {
    std::map<int, int> tally;
    for (int id : picks) ++tally[id];
    return tally;
}

OverrideProbInfo Assign(float weight, int cap = -1) {
    OverrideProbInfo o;
    o.AssignFactor = weight;
    o.EnemyMaxCount = cap;
    return o;
}
OverrideProbInfo Cap(int cap) {
    OverrideProbInfo o;
    o.EnemyMaxCount = cap;
    return o;
}

// ---- The barracks draws ---------------------------------------------------------------------------

TEST(BarracksPickTest, AWeightOfZeroIsNeverDrawnAndNothingToWeighDrawsNothing) {
    engine::Random::Seed(7);
    const std::vector<Candidate> firstOnly{{301, 2.0f}, {302, 0.0f}};
    std::vector<int> picks;
    SummonFromBarracks::Pick(firstOnly, {}, 200, picks);
    EXPECT_EQ(Tally(picks), (std::map<int, int>{{301, 200}}));

    // All weights 0, by the table or by overrides (an assigned 0, a cap of 0): no draw succeeds.
    picks.clear();
    const std::vector<Candidate> none{{301, 0.0f}, {302, 0.0f}};
    SummonFromBarracks::Pick(none, {}, 50, picks);
    const std::vector<Candidate> weighed{{301, 3.0f}, {302, 1.0f}};
    SummonFromBarracks::Pick(weighed, {{301, Assign(0.0f)}, {302, Cap(0)}}, 50, picks);
    SummonFromBarracks::Pick({}, {}, 5, picks);
    EXPECT_TRUE(picks.empty());
}

TEST(BarracksPickTest, AnAssignedWeightOfFiveBeatsABaseOfOneFiveToOne) {
    const std::vector<Candidate> candidates{{301, 1.0f}, {302, 1.0f}};
    for (uint32_t seed : {1u, 2u, 3u}) {
        engine::Random::Seed(seed);
        std::vector<int> picks;
        SummonFromBarracks::Pick(candidates, {{302, Assign(5.0f)}}, 6000, picks);
        auto tally = Tally(picks);
        ASSERT_EQ(tally[301] + tally[302], 6000);
        const float ratio = static_cast<float>(tally[302]) / static_cast<float>(tally[301]);
        EXPECT_NEAR(ratio, 5.0f, 0.5f) << "seed " << seed;
    }
}

TEST(BarracksPickTest, TheFactorsBendTheBaseWeight) {
    // 1 x (1 + 1) + 2 = 4 against a plain 4: even.
    OverrideProbInfo bent;
    bent.MultiplyFactor = 1.0f;
    bent.PlusFactor = 2.0f;
    engine::Random::Seed(11);
    std::vector<int> picks;
    SummonFromBarracks::Pick(std::vector<Candidate>{{301, 1.0f}, {302, 4.0f}}, {{301, bent}}, 4000, picks);
    auto tally = Tally(picks);
    EXPECT_NEAR(static_cast<float>(tally[301]) / 4000.0f, 0.5f, 0.04f);
}

TEST(BarracksPickTest, ACapOfOneAllowsTheKindOncePerRun) {
    // The capped kind outweighs the other a hundred to one: it is drawn first nearly always, then never
    // again in that run; the next run may draw it once more.
    const std::vector<Candidate> candidates{{301, 100.0f}, {302, 1.0f}};
    const OrderedMap<int, OverrideProbInfo> overrides{{301, Cap(1)}};
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        engine::Random::Seed(seed);
        std::vector<int> picks;
        for (int run = 1; run <= 3; ++run) {
            const size_t before = picks.size();
            SummonFromBarracks::Pick(candidates, overrides, 3, picks);
            ASSERT_EQ(picks.size(), before + 3);
            EXPECT_LE(std::count(picks.begin() + static_cast<long>(before), picks.end(), 301), 1);
        }
        EXPECT_GE(Tally(picks)[301], 2) << "seed " << seed;  // every run may draw it again
    }
}

// ---- The tasks on the battle world ------------------------------------------------------------------

/// Records the effects the hub returns to the pool, and when.
class LightHub : public BattleManager {
public:
    std::vector<std::pair<engine::Node*, float>> despawns;
    void GameFxDespawner(engine::Node* instance, float delay) override {
        despawns.emplace_back(instance, delay);
        BattleManager::GameFxDespawner(instance, delay);
    }
};

/// The task fixture with a wave spawner (whose queue holds the enemies summoned), a summon queue the
/// frame does not release, and a small actor table: 301 leaves from the barracks ("21"), 305 and 323
/// from the head-"8" points (groups "5", "23").
class SummonTasksTest : public TaskFixture {
protected:
    void SetUp() override {
        TaskFixture::SetUp();
        lights = std::make_shared<LightHub>();
        BattleManager::Current = lights;
        spawner = engine::Node::Create("Spawner")->AddComponent<EnemySpawner>();
        world->enemySpawner = spawner;
        world->lastSummonTime = 1.0e9f;  // the frame never releases the summon queue here
        GameDataManager::ActorInfos.emplace();
        for (auto [id, group] :
             std::vector<std::pair<int, std::string>>{{301, "21"}, {305, "5"}, {323, "23"}}) {
            auto info = std::make_shared<ActorInfo>();
            info->Id = id;
            info->SpawnPointGroup = group;
            GameDataManager::ActorInfos->emplace(id, info);
        }
        capture = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        capture.reset();
        GameDataManager::ActorInfos.reset();
        GameDataManager::SummonIdDicByBigMapPoint.clear();
        TaskFixture::TearDown();
    }

    static engine::Node* Point(const std::string& name, glm::vec3 position) {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        return node;
    }
    /// Where the wave spawner was asked to place enemies, in order.
    std::vector<glm::vec3> Queued() const {
        std::vector<glm::vec3> at;
        for (const EnemySpawnQueueInfo& info : spawner->waitToSpawned) at.push_back(info.Position);
        return at;
    }
    std::vector<int> QueuedIds() const {
        std::vector<int> ids;
        for (const EnemySpawnQueueInfo& info : spawner->waitToSpawned) ids.push_back(info.ActorName);
        return ids;
    }

    std::shared_ptr<LightHub> lights;
    EnemySpawner* spawner = nullptr;
    std::unique_ptr<engine::LogCapture> capture;
};

TEST_F(SummonTasksTest, SummonersShareTheSummonPointsInTurn) {
    const glm::vec3 a(4.0f, 0.0f, 0.0f), b(-4.0f, 0.0f, 0.0f);
    world->EnemySummonPoints = {engine::Handle<engine::Node>(Point("21_a", a)),
                                engine::Handle<engine::Node>(Point("22_b", b))};
    std::vector<CharacterMotor*> summoners{Agent({0, 0, 5}), Agent({0, 0, 10}), Agent({0, 0, 15})};
    for (CharacterMotor* summoner : summoners) RunTask(summoner, "SummonActor", {{"ActorId", 301}});
    Frame();
    for (CharacterMotor* summoner : summoners) EXPECT_EQ(Ends(summoner), "S");
    EXPECT_EQ(Queued(), (std::vector<glm::vec3>{a, b, a}));

    // One summoner calling three goes on where the others left off; off the points, at its own place.
    CharacterMotor* more = Agent({2, 0, 2});
    RunTask(more, "SummonActor", {{"ActorId", 301}, {"ActorCount", 3}});
    CharacterMotor* here = Agent({7, 0, 1});
    RunTask(here, "SummonActor", {{"ActorId", 301}, {"useEnemySummonPoint", false}});
    Frame();
    EXPECT_EQ(Queued(), (std::vector<glm::vec3>{a, b, a, b, a, b, here->GetNode()->Position()}));
}

TEST_F(SummonTasksTest, ASummonWithNoPointOrNoRecordIsSkippedWithAWarningAndTheTaskSucceeds) {
    CharacterMotor* summoner = Agent();
    RunTask(summoner, "SummonActor", {{"ActorId", 301}, {"ActorCount", 2}});
    CharacterMotor* unknown = Agent({3, 0, 0});
    RunTask(unknown, "SummonActor", {{"ActorId", 9}, {"useEnemySummonPoint", false}});
    Frame();
    EXPECT_EQ(Ends(summoner), "S");
    EXPECT_EQ(Ends(unknown), "S");
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(capture->Contains("SummonActor: no summon point for actor 301", engine::LogLevel::Warning));
    EXPECT_TRUE(capture->Contains("actor 9 is not in the actor table", engine::LogLevel::Warning));
}

TEST_F(SummonTasksTest, TheMapEventSummonsOneActorAFrameAtTheListedPointsThenSucceeds) {
    auto map = std::make_shared<BigMapInfo>();
    map->SummonInfoId = 7;
    GameMenu* menu = engine::Node::Create("Menu")->AddComponent<GameMenu>();
    menu->CurrentBigMapInfo = map;
    GameDataManager::SummonIdDicByBigMapPoint[7] = {{"21", {301}}, {"22", {}}, {"5", {305, 323}}};
    const glm::vec3 p1(1, 0, 0), p2(2, 0, 0), p3(3, 0, 0), p4(4, 0, 0), p5(5, 0, 0);
    world->EnemySpawnPointsDic = {
        {"21",
         {engine::Handle<engine::Node>(Point("21_1", p1)), engine::Handle<engine::Node>(Point("21_2", p2))}},
        {"22", {engine::Handle<engine::Node>(Point("22_1", p3))}},
        {"23", {engine::Handle<engine::Node>(Point("23_1", p4))}},
        {"5", {engine::Handle<engine::Node>(Point("5_1", p5))}}};
    CharacterMotor* boss = Agent();
    RunTask(boss, "SummonAllPoints", json::object());
    // Each summon waits for the end of the frame: the first frame's tick and its end give two, then one
    // a frame; the run ends at the tick after the last point.
    std::vector<size_t> counts;
    for (int i = 0; i < 6 && Ends(boss).empty(); ++i) {
        Frame();
        counts.push_back(spawner->waitToSpawned.size());
    }
    EXPECT_EQ(Ends(boss), "S");
    EXPECT_EQ(counts, (std::vector<size_t>{2, 3, 3, 3}));
    EXPECT_EQ(Queued(), (std::vector<glm::vec3>{p1, p2, p5}));
    EXPECT_EQ(QueuedIds()[0], 301);
    EXPECT_TRUE(QueuedIds()[2] == 305 || QueuedIds()[2] == 323);
    EXPECT_TRUE(capture->Contains("no actors for the points \"22\"", engine::LogLevel::Warning));

    // A map without a summon list: nothing, at once.
    map->SummonInfoId = 8;
    CharacterMotor* other = Agent({5, 0, 5});
    RunTask(other, "SummonAllPoints", json::object());
    Frame();
    EXPECT_EQ(Ends(other), "S");
    EXPECT_EQ(spawner->waitToSpawned.size(), 3u);
}

TEST_F(SummonTasksTest, TheBarracksQueuesEveryPickSoFarAtEachRun) {
    const glm::vec3 barracks(0, 0, 20);
    world->BarracksPoint = Point("1000", barracks);
    spawner->CurrentEnemySpawnInfo.EnemyProbDic = {{301, 1.0f}};
    CharacterMotor* boss = Agent();
    nlohmann::json graph = TaskGraph("SummonFromBarracks", json::object());
    graph["repeat"] = true;
    RunGraph(boss, graph);
    // The tree runs the task once a frame; the queue grows by the picks so far at each run.
    std::vector<size_t> sizes;
    for (int i = 0; i < 4 && sizes.size() < 2; ++i) {
        if (!world->WaitToSummoned.empty() && (sizes.empty() || sizes.back() != world->WaitToSummoned.size()))
            sizes.push_back(world->WaitToSummoned.size());
        Frame();
    }
    ASSERT_EQ(sizes, (std::vector<size_t>{3, 9}));
    for (const SummonInfo& summon : world->WaitToSummoned) {
        EXPECT_EQ(summon.Id, 301);
        EXPECT_EQ(summon.Pos, barracks);
        EXPECT_EQ(summon.Master.Get(), nullptr);
    }
}

TEST_F(SummonTasksTest, TheSpawnGroupsFiveAndTwentyThreeLeaveFromTheHeadEightPoints) {
    const glm::vec3 barracks(0, 0, 20), eight(9, 0, 9);
    world->BarracksPoint = Point("1000", barracks);
    world->EnemySpawnPointsDic = {{"8", {engine::Handle<engine::Node>(Point("8_1", eight))}}};
    spawner->CurrentEnemySpawnInfo.FixedReserveEnemys.resize(3);
    spawner->CurrentEnemySpawnInfo.FixedReserveEnemys[0].ActorId = 305;
    spawner->CurrentEnemySpawnInfo.FixedReserveEnemys[1].ActorId = 323;
    spawner->CurrentEnemySpawnInfo.FixedReserveEnemys[2].ActorId = 301;
    // Each kind at most once: the three draws take all three.
    for (int id : {301, 305, 323}) world->OverrideEnemySpawnProbInfoDic.emplace(id, Cap(1));
    CharacterMotor* boss = Agent();
    RunTask(boss, "SummonFromBarracks", json::object());
    Frame();
    ASSERT_EQ(Ends(boss), "S");
    ASSERT_EQ(world->WaitToSummoned.size(), 3u);
    for (const SummonInfo& summon : world->WaitToSummoned)
        EXPECT_EQ(summon.Pos, summon.Id == 301 ? barracks : eight) << summon.Id;
}

TEST_F(SummonTasksTest, TheBarracksSucceedsWithNothingToSummonFrom) {
    // No barracks point: picks, but nowhere to leave from.
    spawner->CurrentEnemySpawnInfo.EnemyProbDic = {{301, 1.0f}};
    CharacterMotor* boss = Agent();
    RunTask(boss, "SummonFromBarracks", json::object());
    Frame();
    // A reserve id the table lacks is not drawn.
    world->BarracksPoint = Point("1000", glm::vec3(0, 0, 20));
    CharacterMotor* other = Agent({3, 0, 0});
    spawner->CurrentEnemySpawnInfo.EnemyProbDic.clear();
    spawner->CurrentEnemySpawnInfo.FixedReserveEnemys.resize(1);
    spawner->CurrentEnemySpawnInfo.FixedReserveEnemys[0].ActorId = 9;
    RunTask(other, "SummonFromBarracks", json::object());
    Frame();
    // No wave spawner at all.
    world->enemySpawner = nullptr;
    CharacterMotor* third = Agent({6, 0, 0});
    RunTask(third, "SummonFromBarracks", json::object());
    Frame();
    EXPECT_EQ(Ends(boss) + Ends(other) + Ends(third), "SSS");
    EXPECT_TRUE(world->WaitToSummoned.empty());
    EXPECT_TRUE(capture->Contains("reserve actor 9 is not in the actor table", engine::LogLevel::Warning));
}

TEST_F(SummonTasksTest, LightsSpawnAtTheirPointsAndGoBackWhenPutOutOrBroken) {
    auto effect = [](const std::string& path, const std::string& ep, float life, bool handler = true) {
        engine::TemplateLibrary::RegisterTemplate(path, [ep, life, handler](engine::Node& root) {
            if (!handler) return;
            auto* h = root.AddComponent<EffectHandler>();
            h->EP = ep;
            h->Life = life;
            h->Attach = true;
        });
    };
    effect("Test/Lamp", "ef_01", 0.0f);
    effect("Test/Flash", "ef_01", 0.5f);
    effect("Test/Elsewhere", "ef_05", 0.0f);
    effect("Test/Bare", "", 0.0f, false);
    CharacterMotor* guard = Agent();
    engine::Node* ep = engine::Node::Create("ef_01", guard->GetNode());
    ep->SetLocalPosition(glm::vec3(0.0f, 1.5f, 0.3f));
    guard->Actor()->EPDic["ef_01"] = engine::Handle<engine::Node>(ep);
    const nlohmann::json board = {{"lights", {{"type", "NodeList"}}}};
    RunTask(guard, "SpawnCheckLight",
            {{"Effects", {"Test/Lamp", "Test/Bare", "Test/Elsewhere", "Test/Flash"}},
             {"LightGOs", {{"link", "lights"}}}},
            board);
    Frame();
    ASSERT_EQ(Ends(guard), "S");
    const NodeList on = guard->CommonBlackboard->GetValue<NodeList>("lights");
    ASSERT_EQ(on.size(), 2u);  // the lamp and the flash
    engine::Node* lamp = on[0].Get();
    engine::Node* flash = on[1].Get();
    ASSERT_TRUE(lamp && flash);
    EXPECT_EQ(lamp->GetComponent<EffectHandler>()->cacheEP.Get(), ep);
    EXPECT_TRUE(capture->Contains("\"Test/Bare\" has no EffectHandler", engine::LogLevel::Warning));
    EXPECT_TRUE(capture->Contains("no effect point \"ef_05\" for effect \"Test/Elsewhere\"",
                                  engine::LogLevel::Warning));
    // The two broken effects went back at once, the flash is on its own timer, the lamp stays.
    ASSERT_EQ(lights->despawns.size(), 3u);
    EXPECT_EQ(lights->despawns[0].second, 0.0f);
    EXPECT_EQ(lights->despawns[1].second, 0.0f);
    EXPECT_EQ(lights->despawns[2], std::make_pair(flash, 0.5f));
    EXPECT_TRUE(GamePoolManager::Instance().IsSpawned(lamp));

    RunTask(guard, "DespawnCheckLight", {{"LightGOs", {{"link", "lights"}}}}, board);
    Frame();
    EXPECT_EQ(Ends(guard), "SS");
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(lamp));
    EXPECT_EQ(guard->CommonBlackboard->GetValue<NodeList>("lights").size(), 2u);  // the list stays

    // The next lighting writes a fresh list.
    RunTask(guard, "SpawnCheckLight", {{"Effects", {"Test/Lamp"}}, {"LightGOs", {{"link", "lights"}}}},
            board);
    Frame();
    EXPECT_EQ(guard->CommonBlackboard->GetValue<NodeList>("lights").size(), 1u);
}

}  // namespace
}  // namespace game::test
