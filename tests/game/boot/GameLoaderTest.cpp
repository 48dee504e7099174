/*
 * Runs the game's start-up in a bare frame loop, without the boot scene, and checks what it leaves
 * in the launcher's step record, the analytics and bridge logs, the time scale and the entity
 * pool. Each test adds a loader to a node and steps the loop, since part of the start-up happens
 * as the component is added and the rest during the frame. The launcher's record is static and
 * outlives a loader, so the fixture resets it before each test, and a second loader in the same
 * test shows which work is done once per process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameLoader.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/core/TimerDelay.h"
#include "game/data/GameDataManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "sdk/Activity.h"
#include "sdk/Analytics.h"
#include "sdk/PublisherBridge.h"

namespace game {
namespace {

using ::testing::ElementsAre;

class GameLoaderTest : public ::testing::Test {
protected:
    // The loop becomes current before the world node is created, so that node and the later ones
    // land in the scene that Count reads.
    void SetUp() override {
        loop.MakeCurrent();
        GameLauncher::ResetForTests();
        engine::Application::Reset();
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
    }
    // The timer host and the template library are static and would carry over into the next test,
    // while the loop dies with the fixture.
    void TearDown() override {
        TimerDelay::SetHost(nullptr);
        engine::TemplateLibrary::Remove("Boot/Once");
        engine::TemplateLibrary::Remove("Boot/Every");
    }
    // Both template lists are filled before AddComponent, because adding the loader already starts
    // its work. The node takes ownership through the unique_ptr, so the returned pointer is valid
    // only as long as the node.
    GameLoader* MakeLoader() {
        auto* loader = new GameLoader();
        loader->InitObjects = {engine::TemplateLibrary::RegisterTemplate("Boot/Once", [](engine::Node&) {})};
        loader->delayObjects = {
            engine::TemplateLibrary::RegisterTemplate("Boot/Every", [](engine::Node&) {})};
        auto* node = engine::Node::Create("Loader");
        return static_cast<GameLoader*>(node->AddComponent(std::unique_ptr<engine::Component>(loader)));
    }
    // Looks at root nodes only and needs the exact name, so an instance is found as "Once(Clone)",
    // not "Once".
    int Count(const char* name) {
        int count = 0;
        for (auto* root : loop.Scenes().ActiveScene()->RootNodes()) count += root->Name() == name;
        return count;
    }

    engine::FrameLoop loop;
    GameWorld* world = nullptr;
};

TEST_F(GameLoaderTest, StartUpRunsItsStepsInOrderOncePerProcess) {
    GameLoader* loader = MakeLoader();
    EXPECT_EQ(GameLoader::Instance(), loader);
    EXPECT_EQ(engine::Application::SleepTimeout(), engine::Application::NeverSleep);
    EXPECT_FALSE(engine::Application::MultiTouchEnabled());
    ASSERT_NE(BattleManager::Current, nullptr);
    loop.Step();
    EXPECT_THAT(GameLauncher::StepsRun(),
                ElementsAre("languages", "datas", "battle manager", "objects 1", "sleep timeout",
                            "profile start", "analytics", "delay objects 1", "game ready", "start-up events",
                            "ad callbacks", "frame rate 60"));
    EXPECT_EQ(Count("Once(Clone)"), 1);
    EXPECT_EQ(Count("Every(Clone)"), 1);

    auto hub = BattleManager::Current;
    // Clearing the record leaves only the second loader's steps for the next comparison.
    GameLauncher::StepsRun().clear();
    MakeLoader();
    loop.Step();
    EXPECT_THAT(GameLauncher::StepsRun(), ElementsAre("languages", "delay objects 1"))
        << "a second loader repeats no launcher work";
    EXPECT_EQ(BattleManager::Current, hub);
    EXPECT_EQ(Count("Once(Clone)"), 1);
    // One instance per loader: 1 from the first and 1 from the second, while "Once" stays at 1.
    EXPECT_EQ(Count("Every(Clone)"), 2);
}

// What the start-up tells the analytics SDK and the platform bridge, once per process.
TEST_F(GameLoaderTest, StartUpReportsToTheAnalyticsAndTheBridgeOnce) {
    sdk::Activity::Reset({}, {});
    // The analytics log is not emptied here, so only lines past this mark count. The bridge was
    // just reset and can be compared whole.
    const auto analyticsFrom = GameHelper::AnalyticsSdk().Lines().size();
    auto analytics = [&] {
        auto lines = GameHelper::AnalyticsSdk().Lines();
        return std::vector<std::string>(lines.begin() + analyticsFrom, lines.end());
    };
    MakeLoader();
    loop.Step();
    const std::string debug = engine::Application::IsDebugBuild() ? "true" : "false";
    const std::string key = sdk::Analytics::KeyFingerprint(GameDataManager::AnalyticsAppKey());
    EXPECT_THAT(
        analytics(),
        ElementsAre(R"({"call":"start","appKey":")" + key + R"(","channel":"banana"})",
                    R"({"call":"debugLog","enabled":)" + debug + "}", R"({"call":"userLevel","level":1})",
                    R"({"call":"event","name":"gt_module_conversion","params":{"lev":"1","module_id":"1",)"
                    R"("module_name":"初始化","scene_id":"0","scene_lev":"0","score":"0"}})",
                    R"({"call":"event","name":"gt_init_info","params":{"coin_left":"0","coin_type":"钻石",)"
                    R"("lev":"1","scene_id":"0","scene_lev":"0","score":"0"}})"));
    // The event parameters travel as one JSON string inside the arguments, hence the escaped
    // quotes, and numbers such as lev stay unquoted, unlike in the analytics lines.
    EXPECT_THAT(
        sdk::Activity::Current().Bridge().Lines(),
        ElementsAre(R"({"method":"onGameReady","args":[]})", R"({"method":"setCustomHeader","args":[1,0,0]})",
                    R"({"method":"logEvent","args":["gt_module_conversion","{\"lev\":1,\"scene_id\":0,)"
                    R"(\"scene_lev\":0,\"max_scene_lev\":0,\"max_score_id\":0,\"score\":0,)"
                    R"(\"module_id\":\"1\",\"module_name\":\"初始化\"}"]})",
                    R"({"method":"logEvent","args":["gt_init_info","{\"lev\":1,\"scene_id\":0,)"
                    R"(\"scene_lev\":0,\"max_scene_lev\":0,\"max_score_id\":0,\"score\":0,)"
                    R"(\"coin_type\":\"钻石\",\"coin_left\":0}"]})"));

    const auto bridgeLines = sdk::Activity::Current().Bridge().Lines().size();
    MakeLoader();
    loop.Step();
    EXPECT_EQ(analytics().size(), 5u) << "a second loader reports nothing";
    EXPECT_EQ(sdk::Activity::Current().Bridge().Lines().size(), bridgeLines);
}

// The pauses are flags, not a counter: after two GamePause calls a single GameResume lets time run
// again.
TEST_F(GameLoaderTest, PauseFlagsAreIndependentAndAResumeRestoresExactlyOne) {
    GameLoader* loader = MakeLoader();
    loader->VideoPause();
    loader->GamePause();
    loader->VideoResume();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "the game flag still holds";
    EXPECT_TRUE(world->IsSuspended);
    loader->GamePause();  // a second panel: still one flag
    loader->GameResume();
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(world->IsSuspended);

    // Resuming sets the scale to 1 and does not bring back the 0.3 set before the pause.
    engine::Time::SetTimeScale(0.3f);  // slow motion
    loader->VerifyPause();
    loader->VerifyResume();
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(GameLoaderTest, QuitWritesTheLineFromTheLoaderAndTheLauncher) {
    MakeLoader();
    loop.Step();
    // Capturing starts after the start-up frame, so only the quit's own output is searched.
    engine::LogCapture log;
    loop.SendApplicationQuit();
    int lines = 0;
    for (const auto& line : log.Lines()) lines += line.text.starts_with("Application ending after ");
    EXPECT_EQ(lines, 2);
}

TEST_F(GameLoaderTest, WorldMakesTheGamePoolOnItsFirstFrame) {
    MakeLoader();
    loop.Step();
    EXPECT_TRUE(GamePoolManager::Instance().IsStarted());
    EXPECT_TRUE(PoolManager::Pools.ContainsKey("GameEntities"));
    // The node goes during the next step, taking the pool with it; world must not be used after
    // that.
    engine::Object::Destroy(world->GetNode());
    loop.Step();
    EXPECT_FALSE(GamePoolManager::Instance().IsStarted());
}

}  // namespace
}  // namespace game
