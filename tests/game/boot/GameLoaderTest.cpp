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
#include "game/boot/WorldServices.h"
#include "game/core/GamePoolManager.h"
#include "game/core/TimerDelay.h"

namespace game {
namespace {

using ::testing::ElementsAre;

class GameLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.MakeCurrent();
        GameLauncher::ResetForTests();
        engine::Application::Reset();
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
    }
    void TearDown() override {
        TimerDelay::SetHost(nullptr);
        engine::TemplateLibrary::Remove("Boot/Once");
        engine::TemplateLibrary::Remove("Boot/Every");
    }
    GameLoader* MakeLoader() {
        auto* loader = new GameLoader();
        loader->InitObjects = {engine::TemplateLibrary::RegisterTemplate("Boot/Once", [](engine::Node&) {})};
        loader->delayObjects = {
            engine::TemplateLibrary::RegisterTemplate("Boot/Every", [](engine::Node&) {})};
        auto* node = engine::Node::Create("Loader");
        return static_cast<GameLoader*>(node->AddComponent(std::unique_ptr<engine::Component>(loader)));
    }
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
    GameLauncher::StepsRun().clear();
    MakeLoader();
    loop.Step();
    EXPECT_THAT(GameLauncher::StepsRun(), ElementsAre("languages", "delay objects 1"))
        << "a second loader repeats no launcher work";
    EXPECT_EQ(BattleManager::Current, hub);
    EXPECT_EQ(Count("Once(Clone)"), 1);
    EXPECT_EQ(Count("Every(Clone)"), 2);
}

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

    engine::Time::SetTimeScale(0.3f);  // slow motion
    loader->VerifyPause();
    loader->VerifyResume();
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(GameLoaderTest, QuitWritesTheLineFromTheLoaderAndTheLauncher) {
    MakeLoader();
    loop.Step();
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
    engine::Object::Destroy(world->GetNode());
    loop.Step();
    EXPECT_FALSE(GamePoolManager::Instance().IsStarted());
}

}  // namespace
}  // namespace game
