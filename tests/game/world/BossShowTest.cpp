// The boss entrance show on real time, the scenery hidden for the boss area, and the shipped show of boss
// group 1 with the scenes that use it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/Texts.h"
#include "game/menu/GameMenu.h"
#include "game/world/BossShowHandler.h"
#include "game/world/BossShowHideGameObjects.h"
#include "game/world/ZoneTemplateInfo.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

// Adds a HUD panel to the battle fixture, so that the tests can watch it being hidden during a
// show and brought back. The time scale is put back to 1.0 in TearDown because the first test
// slows the game.
class BossShowTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        GameplayComponentTypes::Register();
        menu = GameMenu::Instance;
        ASSERT_NE(menu, nullptr);
        hud = engine::Node::Create("HUD");
        menu->hudPanel = hud;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        BattleFixture::TearDown();
    }

    /// Scenery to hide and the tagged holder listing it, as the world's `Play` finds it.
    BossShowHideGameObjects* Hidden() {
        gate = engine::Node::Create("Gate");
        auto* holder = engine::Node::Create("Holder")->AddComponent<BossShowHideGameObjects>();
        // Both links are needed: the world reaches the scenery through its own field and then the
        // holder's list.
        holder->HideGameObjects = {gate};
        world->BossShowHideGameObjects = holder;
        return holder;
    }
    /// Steps until the condition holds; the real seconds that took (-1 when it never did).
    float RealSecondsUntil(const std::function<bool()>& condition, float start, int maxFrames = 600) {
        // The condition is tested before each step, so one that already holds costs no frame. The
        // limit of 600 frames is ten seconds at 60 frames a second. The time counts from the
        // caller's start, not from this call.
        for (int i = 0; i < maxFrames && !condition(); ++i) Step();
        return condition() ? engine::Time::RealTimeSinceStartup() - start : -1.0f;
    }

    GameMenu* menu = nullptr;
    engine::Handle<engine::Node> hud, gate;
};

TEST_F(BossShowTest, TheShowRunsOnRealTimeEvenWhileTheGameIsSlowed) {
    Hidden();
    engine::Node* node = engine::Node::Create("BossShow");
    engine::Node* overlay = engine::Node::Create("UIGroup", node);
    overlay->SetActive(false);
    auto* show = node->AddComponent<BossShowHandler>();
    show->Life = 5.0f;
    show->UIGroupStartTime = 2.0f;
    show->UIGroup = overlay;
    // Switched off as the shipped show is, so that ZoneComplete has to switch it on.
    node->SetActive(false);
    world->BossShowHandler = show;
    // At a fifth of full speed, a show timed in game time would last 25 real seconds and run past
    // the frame limit.
    engine::Time::SetTimeScale(0.2f);

    world->ZoneComplete(true, false);  // the last zone before the boss zone is done
    const float start = engine::Time::RealTimeSinceStartup();
    const float gameStart = engine::Time::GameTime();
    EXPECT_TRUE(world->IsBossShowing);
    EXPECT_TRUE(node->ActiveSelf());
    EXPECT_FALSE(hud->ActiveSelf());
    EXPECT_FALSE(gate->ActiveSelf());

    const float frame = 1.0f / 60.0f;
    // The tolerance allows one frame because the show can only react on a frame, with a little
    // more for rounding.
    EXPECT_NEAR(RealSecondsUntil([&] { return overlay->ActiveSelf(); }, start), 2.0f, frame + 1e-3f);
    EXPECT_TRUE(world->IsBossShowing);
    EXPECT_FALSE(hud->ActiveSelf());
    // Both waits share the same start, so this is 5.0 from the beginning of the show, not 3.0
    // after the overlay.
    EXPECT_NEAR(RealSecondsUntil([&] { return !world->IsBossShowing; }, start), 5.0f, frame + 1e-3f);
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_FALSE(node->ActiveSelf());
    EXPECT_NEAR(engine::Time::GameTime() - gameStart, 1.0f, 0.05f) << "a fifth of it in game time";

    // A show cut short by the battle's teardown holds nobody.
    world->IsBossShowing = true;
    show->Init();
    node->SetActive(true);
    // Ten frames are about 0.17 real seconds, well short of the 5.0 of Life, so only the
    // destruction can have cleared the flag.
    Step(10);
    engine::Object::Destroy(node);
    Step();
    EXPECT_FALSE(world->IsBossShowing);
}

TEST_F(BossShowTest, WithoutAShowTheBossZoneOnlyHidesAndShowsItsScenery) {
    Hidden();
    world->ZoneComplete(true, false);
    EXPECT_FALSE(gate->ActiveSelf());
    EXPECT_FALSE(world->IsBossShowing);
    EXPECT_TRUE(hud->ActiveSelf());

    auto zone = std::make_shared<ZoneTemplateInfo>();
    zone->AFName = "B1F1";
    // The scenery stays hidden from the end of the last zone until the boss zone's points are set
    // up.
    world->InitPoints(zone, true, true);  // the boss zone's points
    EXPECT_TRUE(gate->ActiveSelf());
    EXPECT_FALSE(world->IsBossShowing);
}

TEST_F(BossShowTest, BossGroupOnesShowAndTheScenesOfItsMapsLoadAndPlay) {
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    std::optional<nlohmann::json> groups = engine::Resources::LoadJson("Datas/BossGroup");
    ASSERT_TRUE(groups && groups->contains("1"));
    // A missing key gives an empty path, which the next check reports.
    const std::string path = (*groups)["1"][0].value("BossShowPrefabPath", "");
    EXPECT_EQ(path, "ScenePrefabs/BossShow_1");

    for (const char* sceneName : {"Scenes/Battle_Factory", "Scenes/Battle_Desert"}) {
        SCOPED_TRACE(sceneName);
        // A new capture for each scene; it covers the loading of the scene and of the show.
        engine::LogCapture log;
        engine::Scene* scene = engine::SceneLoader::LoadScene(sceneName, true);
        ASSERT_NE(scene, nullptr);
        engine::Node* tagged =
            engine::SceneManager::Current()->FindNodeWithTag(Texts::TagBossShowHideGameObjects);
        ASSERT_NE(tagged, nullptr);
        auto* hidden = tagged->GetComponent<BossShowHideGameObjects>();
        ASSERT_NE(hidden, nullptr);
        // An empty list would let the loops below pass without checking anything.
        ASSERT_FALSE(hidden->HideGameObjects.empty());
        for (const auto& node : hidden->HideGameObjects) {
            ASSERT_NE(node.Get(), nullptr);
            EXPECT_EQ(node->GetScene(), scene);
        }
        world->BossShowHideGameObjects = hidden;

        engine::Node* showNode = engine::TemplateLibrary::Instantiate(path);
        ASSERT_NE(showNode, nullptr);
        auto* show = showNode->GetComponent<BossShowHandler>();
        ASSERT_NE(show, nullptr);
        EXPECT_FLOAT_EQ(show->Life, 3.0f);
        EXPECT_FLOAT_EQ(show->UIGroupStartTime, 1.0f);
        ASSERT_NE(show->UIGroup.Get(), nullptr);
        EXPECT_TRUE(show->UIGroup->IsChildOf(*showNode));
        EXPECT_FALSE(showNode->ActiveSelf()) << "made for the boss wave, shown by the zone's end";
        world->BossShowHandler = show;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

        world->ZoneComplete(true, false);
        for (const auto& node : hidden->HideGameObjects) EXPECT_FALSE(node->ActiveSelf());
        EXPECT_TRUE(world->IsBossShowing);
        // One frame more than the 1.0 second after which the overlay appears; the 120 after that
        // make 181 frames, one more than Life's 3.0 seconds.
        Step(61);
        EXPECT_TRUE(show->UIGroup->ActiveSelf());
        Step(120);
        EXPECT_FALSE(world->IsBossShowing);
        EXPECT_TRUE(hud->ActiveSelf());
        // No boss zone is set up here to bring the scenery back, so the test calls Show itself.
        hidden->Show();
        for (const auto& node : hidden->HideGameObjects) EXPECT_TRUE(node->ActiveSelf());

        // Both are removed and a frame is stepped before the next scene loads, so that its tag
        // search does not find this holder.
        engine::Object::Destroy(showNode);
        engine::SceneLoader::UnloadScene(scene);
        Step();
    }
}

}  // namespace
}  // namespace game::test
