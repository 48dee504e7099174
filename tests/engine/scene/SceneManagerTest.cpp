/*
 * Takes scenes through creation, loading, activation and unloading, and checks which nodes wake,
 * survive or are destroyed on the way. An unloaded scene stops counting as loaded at once, while
 * its nodes are gone after the next loop.Step(), so the tests check both moments. Calls with an
 * invalid, foreign or null scene must be refused with an error line. The last test follows the
 * time values and the physics step count through scaled, normal and overlong frames.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Time.h"

using engine::Node;
using engine::Object;
using engine::Scene;
using engine::SceneManager;
using scenetest::Journal;

namespace {

class SceneManagerTest : public scenetest::LoopTest {
protected:
    // Bound to the base class's loop, which is built before this member and destroyed after it.
    engine::SceneManager& scenes = loop.Scenes();
};

}  // namespace

TEST_F(SceneManagerTest, NewNodesGoToActiveScene) {
    Scene* first = scenes.ActiveScene();
    Scene* second = scenes.CreateScene("Battle");
    EXPECT_TRUE(scenes.SetActiveScene(second));
    Node* node = Node::Create("n");
    EXPECT_EQ(node->GetScene(), second);
    EXPECT_EQ(first->RootCount(), 0);
    // The false leaves the scene in its loading state, and it cannot become active before it is
    // marked loaded.
    Scene* loading = scenes.CreateScene("Loading", false);
    EXPECT_FALSE(scenes.SetActiveScene(loading)) << "not loaded yet";
    loading->MarkLoaded();
    EXPECT_TRUE(scenes.SetActiveScene(loading));
}

TEST_F(SceneManagerTest, UnloadDestroysNodesButKeepsPersistentOnes) {
    Scene* battle = scenes.CreateScene("Battle");
    scenes.SetActiveScene(battle);
    Node* enemy = Node::Create("Enemy");
    enemy->AddComponent<scenetest::Recorder>("enemy");
    Node* music = Node::Create("Music");
    Node* child = Node::Create("Track", music);
    child->AddComponent<scenetest::Recorder>("music");
    // A scene holds whole trees, so asking for the child moves its root Music, and the child with
    // it, to the persistent scene.
    Object::DontDestroyOnLoad(child);  // keeps the whole root
    EXPECT_EQ(music->GetScene(), scenes.PersistentScene());
    EXPECT_EQ(child->GetScene(), scenes.PersistentScene());
    // The handle turns empty when the node is destroyed, which the raw pointer could not show.
    engine::Handle<Node> enemyHandle(enemy);
    int id = battle->Id();
    Journal().clear();

    EXPECT_TRUE(scenes.UnloadScene(battle));
    EXPECT_FALSE(battle->IsLoaded());
    // The manager has to pick another active scene at once, or new nodes would go into the one
    // being unloaded.
    EXPECT_NE(scenes.ActiveScene(), battle);
    loop.Step();
    EXPECT_FALSE(enemyHandle);
    EXPECT_EQ(scenes.GetSceneById(id), nullptr);
    EXPECT_EQ(scenes.FindNode("Music/Track"), child);
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "enemy.OnDestroy"), Journal().end());
    EXPECT_EQ(std::find(Journal().begin(), Journal().end(), "music.OnDestroy"), Journal().end());
    EXPECT_FALSE(scenes.UnloadScene(scenes.PersistentScene()));
}

TEST_F(SceneManagerTest, UnloadedAndForeignScenesAreRefusedWithoutBeingRead) {
    Scene* battle = scenes.CreateScene("Battle");
    ASSERT_TRUE(scenes.UnloadScene(battle));
    loop.Step();
    ASSERT_FALSE(battle->IsValid());
    engine::FrameLoop other;
    Scene* foreign = other.Scenes().ActiveScene();
    // Scenes are judged against the current loop, so the fixture's loop must be current for the
    // second loop's scene to count as foreign.
    loop.MakeCurrent();

    engine::LogCapture capture;
    EXPECT_FALSE(scenes.UnloadScene(battle));
    EXPECT_FALSE(scenes.SetActiveScene(battle));
    scenes.FinishLoading(*battle, true);
    // The node is handed over with the call, so a refusal can only give back null.
    EXPECT_EQ(battle->AddRoot(Node::CreateDetached("Late")), nullptr);
    EXPECT_FALSE(scenes.SetActiveScene(foreign));
    EXPECT_FALSE(scenes.UnloadScene(foreign));
    EXPECT_FALSE(scenes.UnloadScene(nullptr));
    // One error for each refused call: four on the unloaded scene, two on the foreign one and one
    // for null.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 7u);
    EXPECT_TRUE(capture.Contains("not a scene of the current frame loop", engine::LogLevel::Error));
    EXPECT_NE(scenes.ActiveScene(), battle);
    EXPECT_TRUE(foreign->IsLoaded());
}

TEST_F(SceneManagerTest, SceneUnloadedFromAnAwakeWakesNoFurtherRoot) {
    /// Unloads its own scene from Awake.
    struct Quitter : engine::ComponentOf<Quitter> {
        // Runs inside FinishLoading, so the scene is unloaded while its roots are still being
        // woken.
        void Awake() override { SceneManager::Current()->UnloadScene(GetNode()->GetScene()); }
    };
    Scene* loading = scenes.CreateScene("Loading", false);
    auto first = Node::CreateDetached("first");
    first->AddComponent<Quitter>();
    auto second = Node::CreateDetached("second");
    second->AddComponent<scenetest::Recorder>("second");
    // Roots wake in the order they are added, so Quitter has to go in first for the second root to
    // be left asleep.
    loading->AddRoot(std::move(first));
    loading->AddRoot(std::move(second));
    scenes.FinishLoading(*loading, false);
    EXPECT_FALSE(loading->IsLoaded());
    loop.Step();
    EXPECT_TRUE(Journal().empty()) << "the second root never woke, so it gets no OnDestroy either";
    EXPECT_EQ(scenes.GetSceneByName("Loading"), nullptr);
}

TEST_F(SceneManagerTest, NodesAddedWhileLoadingWakeWhenTheSceneIsMarkedLoaded) {
    // One frame passes before the scene loads, so the time since load (2/60) and the game time
    // (3/60) come out different below.
    loop.Step();
    Scene* loading = scenes.CreateScene("Loading", false);
    EXPECT_TRUE(loading->IsLoading());
    auto tree = Node::CreateDetached("Root");
    tree->AddComponent<scenetest::Recorder>("root");
    Node::Create("Tagged", tree.get())->SetTag("Spawn");
    loading->AddRoot(std::move(tree));
    EXPECT_TRUE(Journal().empty()) << "nothing wakes in a scene still loading";
    // Searches and the node count include a scene that is still loading, although its components
    // have not woken.
    EXPECT_EQ(scenes.FindNodeWithTag("Spawn")->Name(), "Tagged");
    EXPECT_EQ(scenes.FindNodesWithTag("Spawn").size(), 1u);
    EXPECT_EQ(scenes.NodeCount(), 2);

    // The true also makes the scene active. Awake and OnEnable come within this call; Start is not
    // among the entries because no frame has run since.
    scenes.FinishLoading(*loading, true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"root.Awake", "root.OnEnable"}));
    EXPECT_FALSE(loading->IsLoading());
    EXPECT_EQ(scenes.ActiveScene(), loading);
    loop.Step();
    loop.Step();
    EXPECT_FLOAT_EQ(engine::Time::TimeSinceSceneLoad(), 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(engine::Time::GameTime(), 3.0f / 60.0f);
}

TEST_F(SceneManagerTest, TimeFacadeFollowsTheLoop) {
    loop.Step();
    EXPECT_EQ(engine::Time::FrameCount(), 1);
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 1.0f / 60.0f);
    engine::Time::SetTimeScale(0.5f);
    loop.Step();
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(engine::Time::UnscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(engine::Time::GameTime(), 1.0f / 60.0f + 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(engine::Time::UnscaledTime(), 2.0f / 60.0f);
    // The first frame filled one fixed step. This one adds only 1/120, and the next adds the other
    // half, giving step 2.
    EXPECT_EQ(loop.PhysicsStepCount(), 1) << "half a step accumulated";
    loop.Step();
    EXPECT_EQ(loop.PhysicsStepCount(), 2);
    engine::Time::SetTimeScale(1.0f);
    for (int i = 0; i < 60; ++i) loop.Step();
    EXPECT_EQ(loop.PhysicsStepCount(), 62) << "equal frame and fixed steps: one physics step per frame";
    // Game time is limited to 1/3 second for this frame, while real time takes the full second: 63
    // earlier frames of 1/60 plus 1.
    loop.Step(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 1.0f / 3.0f) << "long frames are clamped";
    EXPECT_FLOAT_EQ(engine::Time::RealTimeSinceStartup(), 63.0f / 60.0f + 1.0f);
    engine::Time::SetTargetFrameRate(60);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
}
