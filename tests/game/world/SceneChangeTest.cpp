// The scenery change between waves: the controller's set-up, the transition the wave loop asks for (clip,
// new scenery at once, the old faded out and switched off a second later, the wave loop let go), its
// ending when the battle is left in the middle, and the shipped harbour change.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/menu/GameMenu.h"
#include "game/world/SceneChangeController.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

// Drives SceneChangeController frame by frame over a small scenery made of plain nodes, and once
// over the shipped harbour scene. A test builds the scenery first and the controller second,
// because Init looks the scenery up by name; AskForChange then plays the part of the wave loop.
// The two sides meet in world->IsSceneChanging, which the test sets and the controller has to
// clear, or the waves would stay held. The fade is read directly from the materials.
const std::string kTransparency = "_Transparency";

class SceneChangeTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        GameplayComponentTypes::Register();
        menu = GameMenu::Instance;
        ASSERT_NE(menu, nullptr);
    }

    /// A renderer under the parent drawing with the material.
    static void Renderer(engine::Node* parent, const std::string& name,
                         const std::shared_ptr<engine::Material>& material) {
        engine::Node::Create(name, parent)->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    }
    /// The old scenery (three renderers, two of them sharing a material, and a light) and the new one.
    void Scenery() {
        // One material object is given to both warehouses, so three renderers use two materials.
        // Fading it once per renderer would make the warehouses vanish twice as fast as the crane.
        shared = std::make_shared<engine::Material>("Fade");
        single = std::make_shared<engine::Material>("Fade");
        oldScenery = engine::Node::Create("Old");
        Renderer(oldScenery.Get(), "WarehouseA", shared);
        Renderer(oldScenery.Get(), "WarehouseB", shared);
        Renderer(oldScenery.Get(), "Crane", single);
        light = engine::Node::Create("Lamp", oldScenery.Get());
        light->AddComponent<engine::Light>();
        newScenery = engine::Node::Create("New");
        Renderer(newScenery.Get(), "Dock", std::make_shared<engine::Material>("Standard"));
    }
    /// A controller playing clip "Quake" at sub-level 4, over the scenery, set up as the world's `Play` does.
    SceneChangeController* Controller(std::vector<std::string> newNames = {"New", "Missing"}) {
        engine::Node* node = engine::Node::Create("SceneChange");
        std::string error;
        // The clip lasts 3 seconds but the transition only 1, so the end of the change cannot be
        // mistaken for the end of the clip.
        node->AddComponent<engine::Animation>()->AddClip(
            engine::AnimationClip::Parse({{"name", "Quake"}, {"length", 3}}, "Quake", error));
        auto* controller = node->AddComponent<SceneChangeController>();
        // The three lists belong together by index: sub-level 4 plays "Quake" and is over after
        // 1.0 second.
        controller->SceneChangeWaves = {4};
        controller->SceneChangeClipNames = {"Quake"};
        controller->OverTimes = {1.0f};
        controller->DeactiveGameobjectNameOnOver = "Old";
        // The default names include "Missing", for which no node exists, so Init also has to cope
        // with a name it cannot find.
        controller->DeactiveGameobjectNameAtBegin = std::move(newNames);
        world->SceneChangeGO = node;
        controller->Init();
        return controller;
    }
    /// The wave loop's side: the flag set and the event raised at that sub-level.
    void AskForChange(int subLevel) {
        menu->CurrentSubLevel = subLevel;
        // Set before the event, because the controller answers within the call and clears the flag
        // at once for a sub-level it does not list. Set afterwards, the flag would stay up.
        world->IsSceneChanging = true;
        EventDispatcher::TriggerEvent(Texts::EventShowSceneChange);
    }

    GameMenu* menu = nullptr;
    std::shared_ptr<engine::Material> shared, single;
    // Handles read as null once their node is destroyed, so the tests can still ask after the
    // scenery or the controller is gone.
    engine::Handle<engine::Node> oldScenery, newScenery, light;
};

TEST_F(SceneChangeTest, AtItsSubLevelTheNewSceneryComesAtOnceAndTheOldFadesOutOverASecond) {
    Scenery();
    SceneChangeController* controller = Controller();
    engine::Handle<engine::Node> node = controller->GetNode();
    EXPECT_EQ(world->SceneChangeWaves, std::vector<int>{4});
    EXPECT_FALSE(newScenery->ActiveSelf()) << "the new scenery waits switched off";
    EXPECT_EQ(controller->deactiveGOMaterials.size(), 2u) << "a shared material is remembered once";
    EXPECT_FLOAT_EQ(shared->GetFloat(kTransparency), 1.0f);
    EXPECT_EQ(controller->deactiveLight.Get(), light->GetComponent<engine::Light>());
    Step(5);
    EXPECT_TRUE(oldScenery->ActiveSelf()) << "idle until its sub-level";

    AskForChange(4);
    // Checked before any frame has run: the clip starts inside the event call, while the new
    // scenery needs the next step.
    EXPECT_TRUE(controller->GetNode()->GetComponent<engine::Animation>()->IsPlaying("Quake"));
    EXPECT_TRUE(world->DisableCoverTip);
    Step();
    EXPECT_TRUE(newScenery->ActiveSelf());
    EXPECT_FALSE(light->ActiveSelf()) << "the old light goes with the new scenery's arrival";
    EXPECT_TRUE(oldScenery->ActiveSelf());

    // One fade step a frame for every material, shared or not, until the value drops below zero.
    int frames = 1;
    // The limit of 200 frames turns a transition that does not end into a failed check instead of
    // a hang.
    while (world->IsSceneChanging && frames < 200) {
        // The first frame brought the new scenery without fading, so the second shows 1 - 1/60,
        // the third 1 - 2/60 and so on. The lower bound covers a last frame at about zero.
        const float expected = std::max(0.0f, 1.0f - static_cast<float>(frames) / 60.0f);
        Step();
        ++frames;
        if (world->IsSceneChanging) {
            ASSERT_NEAR(shared->GetFloat(kTransparency), expected, 1e-4f) << "frame " << frames;
            ASSERT_FLOAT_EQ(single->GetFloat(kTransparency), shared->GetFloat(kTransparency));
            ASSERT_TRUE(oldScenery->ActiveSelf());
        }
    }
    // Sixty fade steps follow the first frame. Rounding decides whether the sixtieth already falls
    // below zero or one more is needed, hence the tolerance of one frame.
    EXPECT_NEAR(frames, 61, 1) << "about one second of game time";
    EXPECT_FALSE(oldScenery->ActiveSelf());
    EXPECT_TRUE(newScenery->ActiveSelf());
    EXPECT_FALSE(world->DisableCoverTip);
    // Asked through the handle, because the controller pointer dangles once its node is destroyed.
    EXPECT_EQ(node.Get(), nullptr) << "the controller serves one transition";
    EXPECT_EQ(world->SceneChangeWaves, std::vector<int>{4});
}

TEST_F(SceneChangeTest, WithoutNewSceneryTheOldLightStaysOnUntilTheOldSceneryGoes) {
    Scenery();
    Controller({});
    AskForChange(4);
    // Half way through the fade, when the light would have been off since the first frame had
    // there been new scenery.
    Step(30);
    EXPECT_TRUE(light->ActiveInHierarchy());
    Step(40);
    EXPECT_FALSE(world->IsSceneChanging);
    EXPECT_FALSE(oldScenery->ActiveSelf());
    // ActiveSelf ignores the parent, so it stays true although the lamp is dark in its
    // switched-off scenery.
    EXPECT_TRUE(light->ActiveSelf()) << "switched off with its scenery, not on its own";
}

TEST_F(SceneChangeTest, NothingHoldsTheWavesWhenTheBattleIsLeftMidwayOrTheSubLevelIsNotListed) {
    Scenery();
    SceneChangeController* controller = Controller();
    AskForChange(5);
    EXPECT_FALSE(world->IsSceneChanging) << "a sub-level it does not list plays nothing";
    EXPECT_FALSE(controller->isPlaying);
    EXPECT_FALSE(newScenery->ActiveSelf());

    AskForChange(4);
    // About a third of the 61 frames, so the node is destroyed while the fade is still running.
    Step(20);
    ASSERT_TRUE(world->IsSceneChanging);
    engine::Object::Destroy(world->SceneChangeGO.Get());  // as the battle's teardown does
    Step();
    EXPECT_EQ(world->SceneChangeGO.Get(), nullptr);
    // The controller has to let the waves go when it is destroyed, since nobody else would clear
    // the flag after it.
    EXPECT_FALSE(world->IsSceneChanging);
    EXPECT_FALSE(world->DisableCoverTip);
    AskForChange(4);  // nobody listens any more
    Step();
}

TEST_F(SceneChangeTest, TheHarbourChangeSwapsItsSceneryAtWaveSixInBothMapTables) {
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    for (const char* table : {"Datas/BigMapData_A", "Datas/BigMapData_B"}) {
        std::optional<nlohmann::json> maps = engine::Resources::LoadJson(table);
        ASSERT_TRUE(maps && maps->is_array()) << table;
        for (const auto& map : *maps)
            if (map.value("Id", 0) == 1002) {
                EXPECT_EQ(map.value("ChangeScenePath", ""), "ScenePrefabs/SceneChange_Harbor") << table;
            }
    }

    engine::LogCapture log;
    engine::Scene* scene = engine::SceneLoader::LoadScene("Scenes/Battle_Harbor", true);
    ASSERT_NE(scene, nullptr);
    // The scene is loaded and active before Init, which takes the old and the new scenery from it.
    engine::SceneLoader::SetActiveScene(scene);
    engine::Node* change = engine::TemplateLibrary::Instantiate("ScenePrefabs/SceneChange_Harbor",
                                                                glm::vec3(0.0f), engine::Quat::Identity());
    ASSERT_NE(change, nullptr);
    auto* controller = change->GetComponent<SceneChangeController>();
    ASSERT_NE(controller, nullptr);
    controller->Init();
    // A scenery name in the prefab that no longer matched the scene would be the kind of mismatch
    // to show up here or in the checks below.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(world->SceneChangeWaves, std::vector<int>{6});
    ASSERT_EQ(controller->activeGOs.size(), 1u);
    engine::Handle<engine::Node> newScenery = controller->activeGOs[0];
    engine::Handle<engine::Node> oldScenery = controller->deactiveGO;
    ASSERT_NE(oldScenery.Get(), nullptr);
    EXPECT_FALSE(newScenery->ActiveSelf());
    EXPECT_EQ(controller->deactiveGOMaterials.size(), 2u) << "two warehouses share one material";
    EXPECT_NE(controller->deactiveLight.Get(), nullptr);

    AskForChange(6);
    EXPECT_TRUE(change->GetComponent<engine::Animation>()->IsPlaying(controller->SceneChangeClipNames[0]));
    // A margin over the roughly 61 frames of a one-second change.
    Step(70);
    EXPECT_FALSE(world->IsSceneChanging);
    EXPECT_FALSE(oldScenery->ActiveSelf());
    EXPECT_TRUE(newScenery->ActiveSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    // The scene is unloaded and given a frame to go, so its nodes do not linger into the fixture's
    // teardown.
    engine::SceneLoader::UnloadScene(scene);
    Step();
}

}  // namespace
}  // namespace game::test
