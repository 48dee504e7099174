/*
 * Loads and unloads scenes through SceneLoader, both at once and spread over frames, and checks
 * what is left in the SceneManager afterwards. An async call returns an operation; stepping the
 * frame loop builds roots within a per-frame node budget, and components wake once the whole scene
 * is in place. An additive load keeps the other scenes, while a single load replaces them except
 * for persistent nodes. Failures and cancelled loads have to show on the operation and in the log,
 * and must leave no scene behind.
 */
#include <vector>

#include "TemplateFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"

namespace engine::testing {
namespace {

// Three roots, five nodes, two Health components.
const char* const kLevel = R"({"name": "Level", "nodes": [
    {"name": "Spawn", "components": [ {"type": "Health", "hp": 5} ],
     "children": [ {"name": "A"}, {"name": "B", "components": [ {"type": "Health"} ]} ]},
    {"name": "Light"},
    {"name": "Hidden", "active": false}
]})";

/// Loads a scene additively from a routine and notes what it saw.
class LevelStarter : public ComponentOf<LevelStarter> {
public:
    // Kept as a member so that the test can watch the load while the routine is still waiting.
    std::shared_ptr<SceneLoadOperation> operation;
    // Stays -1 until the routine resumes, which no real frame number can be mistaken for.
    int64_t resumedAtFrame = -1;
    bool doneWhenResumed = false;

    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        operation = SceneLoader::LoadSceneAsync("Level");
        // Suspends the routine until the load has finished; the two lines after it record when
        // that was and what the operation then reported.
        co_await Await(operation);
        resumedAtFrame = FrameLoop::Current()->FrameCount();
        doneWhenResumed = operation->IsDone();
    }
};

/// On Awake, hides the node its "target" field names; notes whether it found that node.
class Hider : public ComponentOf<Hider> {
public:
    std::string target;
    bool found = false;
    void Load(const nlohmann::json& fields) { FieldReader::Read(fields, "target", target); }
    // Changes another node in the middle of the scene's wake-up, so the test can see whether the
    // load later overwrites that change.
    void Awake() override {
        Node* node = SceneManager::Current()->FindNode(target);
        found = node != nullptr;
        if (node) node->SetActive(false);
    }
};

class SceneLoaderTest : public TemplateFixture {
protected:
    void SetUp() override {
        TemplateFixture::SetUp();
        Asset("Scenes/Level.json", kLevel);
    }
    void TearDown() override {
        // The node budget is static, so a test that lowered it to 1 would slow the loads of later
        // tests.
        SceneLoader::SetNodesPerFrame(64);
        TemplateFixture::TearDown();
    }
    SceneManager& Scenes() { return loop_->Scenes(); }
    // The limit turns a load that never finishes into a failed check instead of an endless loop.
    // Callers must still check IsDone afterwards.
    void StepUntilDone(const std::shared_ptr<SceneLoadOperation>& operation, int limit = 20) {
        for (int i = 0; i < limit && !operation->IsDone(); ++i) loop_->Step();
    }
};

TEST_F(SceneLoaderTest, AdditiveLoadThenUnloadLeavesNoNodeBehind) {
    Node::Create("Existing");
    loop_->Step();
    Scene* first = Scenes().ActiveScene();
    const int before = Scenes().NodeCount();

    auto load = SceneLoader::LoadSceneAsync("Level", true);
    StepUntilDone(load);
    ASSERT_TRUE(load->IsDone());
    ASSERT_FALSE(load->HasError());
    Scene* level = load->GetScene();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Name(), "Level");
    EXPECT_TRUE(level->IsLoaded());
    // Spawn, A, B, Light and Hidden.
    EXPECT_EQ(level->NodeCount(), 5);
    EXPECT_EQ(Scenes().NodeCount(), before + 5);
    EXPECT_EQ(Scenes().ActiveScene(), first);  // additive loads leave the active scene alone
    // Roots keep the order of the file, so index 2 is "Hidden".
    EXPECT_FALSE(level->RootNodes()[2]->ActiveSelf());
    // Spawn and its child B carry the two Health components.
    EXPECT_EQ(Health::awakeCount, 2);

    // A handle turns empty when its node is destroyed, so it can still be tested after the unload,
    // where a plain pointer could not.
    Handle<Node> spawn = level->RootNodes()[0];
    auto unload = SceneLoader::UnloadSceneAsync(level);
    // The unload is not finished when the call returns; it needs at least one frame.
    EXPECT_FALSE(unload->IsDone());
    StepUntilDone(unload);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(unload->HasError());
    EXPECT_FALSE(spawn);
    EXPECT_EQ(Scenes().NodeCount(), before);
    EXPECT_EQ(Scenes().GetSceneByName("Level"), nullptr);
    // The finished operation gives up its scene as well, instead of returning a stale pointer.
    EXPECT_EQ(load->GetScene(), nullptr);
}

TEST_F(SceneLoaderTest, APointerKeptPastTheUnloadIsRefusedWithAnErrorLine) {
    Scene* level = SceneLoader::LoadScene("Level", true);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(SceneLoader::UnloadScene(level));
    // The frames let the unload complete. The Scene object has to outlive it, because the calls
    // below still read its state and its name through the old pointer.
    loop_->Step();
    loop_->Step();
    EXPECT_FALSE(level->IsValid());

    LogCapture capture;
    EXPECT_FALSE(SceneLoader::UnloadScene(level));
    EXPECT_FALSE(SceneLoader::SetActiveScene(level));
    EXPECT_TRUE(SceneLoader::UnloadSceneAsync(level)->HasError());
    // One error for each of the three refused calls.
    EXPECT_EQ(capture.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(capture.Contains("Cannot unload scene 'Level': it was unloaded", LogLevel::Error));
    EXPECT_TRUE(capture.Contains("Cannot activate scene 'Level': it was unloaded", LogLevel::Error));
    EXPECT_NE(Scenes().ActiveScene(), level);
    EXPECT_EQ(Scenes().GetSceneByName("Level"), nullptr);
}

TEST_F(SceneLoaderTest, AsyncLoadProgressesOverFramesAndWakesComponentsOnlyWhenDone) {
    // With one node per frame the load spans several frames, so the states in between can be
    // observed.
    SceneLoader::SetNodesPerFrame(1);
    auto* starter = Node::Create("Starter")->AddComponent<LevelStarter>();
    loop_->Step();  // Start runs the routine, which asks for the load
    auto operation = starter->operation;
    ASSERT_TRUE(operation);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->Progress(), 0.0f);
    Scene* level = Scenes().GetSceneByName("Level");
    // The scene can be found by name as soon as the load starts, so finding it does not mean it is
    // ready; IsLoaded tells the two apart.
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->IsLoaded());

    std::vector<float> progress;
    int64_t doneAtFrame = -1;
    for (int i = 0; i < 10 && doneAtFrame < 0; ++i) {
        loop_->Step();
        progress.push_back(operation->Progress());
        if (!operation->IsDone()) {
            EXPECT_EQ(Health::awakeCount, 0) << "components woke before the scene was loaded";
            EXPECT_LT(operation->Progress(), 1.0f);
        } else {
            // Remembers the frame in which the load finished, for comparison with the frame in
            // which the routine resumed.
            doneAtFrame = loop_->FrameCount();
        }
    }
    ASSERT_GE(progress.size(), 3u) << "one root per frame: the load spans several frames";
    // Progress may stand still for a frame but must not go back.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(level->IsLoaded());
    EXPECT_EQ(Health::awakeCount, 2);
    for (auto* health : level->RootNodes()[0]->GetComponentsInChildren<Health>()) {
        EXPECT_EQ(health->nodesSeenAtAwake, 5) << "every node exists before the first Awake";
    }
    // The waiting routine resumes in the very frame that finishes the load, not one frame later.
    EXPECT_EQ(starter->resumedAtFrame, doneAtFrame);
    EXPECT_TRUE(starter->doneWhenResumed);
}

TEST_F(SceneLoaderTest, AwakeSeesLaterRootsActiveAndWhatItChangesStays) {
    // The registry is static, so the type is taken out again at the end of the test.
    ComponentRegistry::Register<Hider>("Hider");
    Asset("Scenes/Street.json", R"({"nodes": [
        {"name": "Director", "components": [ {"type": "Hider", "target": "Door"} ]},
        {"name": "Door", "components": [ {"type": "Health"} ]}
    ]})");
    auto load = SceneLoader::LoadSceneAsync("Street", false);
    StepUntilDone(load);
    ASSERT_FALSE(load->HasError());
    Scene* street = load->GetScene();
    EXPECT_EQ(Scenes().ActiveScene(), street) << "a single load is active before its components wake";
    auto* hider = street->RootNodes()[0]->GetComponent<Hider>();
    EXPECT_TRUE(hider->found) << "every root of the scene is in place, active, at the first Awake";
    Node* door = street->RootNodes()[1];
    EXPECT_FALSE(door->ActiveSelf()) << "the load must not undo what Awake did";
    // Director comes first in the file, so its Awake hides Door before Door's own components are
    // woken.
    EXPECT_EQ(Health::awakeCount, 0) << "the hidden door never woke";
    ComponentRegistry::Unregister("Hider");
}

TEST_F(SceneLoaderTest, MissingOrMalformedSceneFilesFailThroughTheOperation) {
    Asset("Scenes/Broken.json", "{\"nodes\": [");
    Asset("Scenes/NotAList.json", R"({"nodes": {"name": "x"}})");
    const int scenesBefore = Scenes().SceneCount();
    // A file that is missing or out of bounds fails at once; one that exists is read in the load's
    // first frame and fails there.
    for (const char* name : {"Nowhere", "Broken", "NotAList", "../Scenes/Level"}) {
        // The two files that exist fail for their content: one is cut off, the other has an object
        // where the list of nodes belongs.
        const bool exists = std::string(name) == "Broken" || std::string(name) == "NotAList";
        LogCapture capture;
        auto operation = SceneLoader::LoadSceneAsync(name);
        // For "Nowhere" the operation is already done and has logged one error; for "Broken" it is
        // still open and the log is empty until the next frame.
        EXPECT_EQ(operation->IsDone(), !exists) << name;
        EXPECT_EQ(capture.Count(LogLevel::Error), exists ? 0u : 1u) << name;
        loop_->Step();
        EXPECT_TRUE(operation->IsDone()) << name;
        EXPECT_TRUE(operation->HasError()) << name;
        EXPECT_EQ(operation->GetScene(), nullptr) << name;
        EXPECT_GE(capture.Count(LogLevel::Error), 1u) << name;
        // The blocking load reports the same failures by returning null.
        EXPECT_EQ(SceneLoader::LoadScene(name), nullptr) << name;
    }
    // Gives scenes dropped by the failed loads a frame to disappear before counting.
    loop_->Step();
    EXPECT_EQ(Scenes().SceneCount(), scenesBefore);

    LogCapture capture;
    auto unload = SceneLoader::UnloadSceneAsync(nullptr);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_TRUE(unload->HasError());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
}

// A boot scene holding a number no double holds, and nodes nested 50,000 deep, once ended the process.
TEST_F(SceneLoaderTest, HostileSceneFilesAreLoadErrorsNamingTheScene) {
    // Openers and closers match, so the text is well-formed JSON and its depth is the only reason
    // to refuse it.
    std::string deep;
    for (int i = 0; i < 50'000; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 50'000; ++i) deep += "]}";
    // The largest double is about 1.8e308, so 1e400 cannot be represented.
    Asset("Scenes/Boot.json", R"({"nodes": [{"name": "Camera", "position": [0, 1e400, 0]}]})");
    Asset("Scenes/Nested.json", R"({"nodes": [)" + deep + "]}");
    const int scenesBefore = Scenes().SceneCount();
    for (const char* name : {"Boot", "Nested"}) {
        LogCapture capture;
        EXPECT_EQ(SceneLoader::LoadScene(name), nullptr) << name;
        EXPECT_TRUE(capture.Contains(name, LogLevel::Error)) << name;
    }
    loop_->Step();
    EXPECT_EQ(Scenes().SceneCount(), scenesBefore);
}

TEST_F(SceneLoaderTest, SingleLoadReplacesOtherScenesButKeepsPersistentNodes) {
    Handle<Node> old = Node::Create("OldNode");
    Handle<Node> kept = Node::Create("Music");
    // Takes Music out of the scene that the single load below replaces; OldNode stays in it and
    // must go.
    Object::DontDestroyOnLoad(kept.Get());
    // The id is noted instead of the pointer, because the scene will be gone when it is looked up.
    const int firstId = Scenes().ActiveScene()->Id();
    auto extra = SceneLoader::LoadSceneAsync("Level", true);
    StepUntilDone(extra);

    Asset("Scenes/Menu.json", R"({"name": "Menu", "nodes": [ {"name": "Canvas"} ]})");
    auto menu = SceneLoader::LoadSceneAsync("Menu", false);
    StepUntilDone(menu);
    loop_->Step();  // the replaced scenes' nodes are destroyed at the end of the frame
    ASSERT_FALSE(menu->HasError());
    EXPECT_EQ(Scenes().ActiveScene(), menu->GetScene());
    // The first scene and the additive Level are both gone, and whatever holds the persistent node
    // is not counted as a scene.
    EXPECT_EQ(Scenes().SceneCount(), 1);
    EXPECT_EQ(Scenes().GetSceneById(firstId), nullptr);
    EXPECT_FALSE(old);
    EXPECT_TRUE(kept);
    EXPECT_EQ(Scenes().NodeCount(), 2);  // Canvas and the kept node

    Scene* again = SceneLoader::LoadScene("Level");  // at once, no frame passes
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsLoaded());
    EXPECT_EQ(Scenes().ActiveScene(), again);
    // The counter runs through the whole test: two from the additive Level, none from Menu, two
    // from this second Level.
    EXPECT_EQ(Health::awakeCount, 4);
}

TEST_F(SceneLoaderTest, UnloadingASceneStillLoadingCancelsItsLoad) {
    // One node per frame leaves the load unfinished after the single step below.
    SceneLoader::SetNodesPerFrame(1);
    const int before = Scenes().NodeCount();
    auto load = SceneLoader::LoadSceneAsync("Level");
    loop_->Step();
    ASSERT_FALSE(load->IsDone());
    LogCapture capture;
    auto unload = SceneLoader::UnloadSceneAsync(load->GetScene());
    // The load ends with an error during the unload call itself, without another frame.
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->HasError());
    StepUntilDone(unload);
    EXPECT_FALSE(unload->HasError());
    EXPECT_EQ(Scenes().GetSceneByName("Level"), nullptr);
    EXPECT_EQ(Scenes().NodeCount(), before);
    // Nodes already built are thrown away without their components ever waking.
    EXPECT_EQ(Health::awakeCount, 0);
    EXPECT_TRUE(capture.Contains("Level", LogLevel::Warning));
}

TEST_F(SceneLoaderTest, AnOperationOutlivingItsFrameLoopReadsNoScene) {
    SceneLoader::SetNodesPerFrame(1);
    auto load = SceneLoader::LoadSceneAsync("Level");
    loop_->Step();
    ASSERT_NE(load->GetScene(), nullptr);
    // The scenes belong to the loop and go with it, while the operation lives on through its
    // shared pointer. TearDown resets the empty pointer again, which does nothing.
    loop_.reset();  // the loop goes away with the load half done
    EXPECT_EQ(load->GetScene(), nullptr);
    // No frame is left to finish the load, so the operation stays open and GetScene has to notice
    // the missing loop by itself.
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(Health::awakeCount, 0);
}

}  // namespace
}  // namespace engine::testing
