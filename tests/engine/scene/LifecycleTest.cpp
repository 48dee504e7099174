/*
 * Drives nodes and components through the frame loop and compares the callbacks, in order, with
 * the entries in the shared Journal. Recorder components write entries made of label and callback,
 * such as "a.Awake", while small local components count updates, throw, or change the tree from
 * inside a callback. Awake and OnEnable run at once when a component is added to an active node;
 * Start, the frame callbacks and queued destruction wait for loop.Step(). Many tests clear the
 * journal after their setup, so that the expected list covers only the stretch that matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Time.h"

using engine::Node;
using engine::Object;
using scenetest::Journal;
using scenetest::Recorder;
using Strings = std::vector<std::string>;

namespace {

class LifecycleTest : public scenetest::LoopTest {};

/// Counts its updates; has no other callbacks.
class Counter : public engine::ComponentOf<Counter> {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

/// Has no frame callback at all.
class Idle : public engine::ComponentOf<Idle> {
public:
    int value = 0;
};

/// Adds a Recorder to its node during its first Update.
class Spawner : public engine::ComponentOf<Spawner> {
public:
    // Runs while the loop is in its update phase, so the Recorder joins in the middle of a frame.
    // The flag keeps it to one Recorder, since Update comes again every frame.
    void Update() override {
        if (!done) GetNode()->AddComponent<Recorder>("late");
        done = true;
    }
    bool done = false;
};

/// Moves its "trail" out to the scene's roots from one of its callbacks (a trail that fades on alone).
class Trailer : public engine::ComponentOf<Trailer> {
public:
    // The flag picks the callback that moves the trail. OnDisable of the parent runs before the
    // child's own OnDisable, OnDestroy runs after it, so the two cases meet the trail in different
    // states.
    void OnDisable() override {
        if (inDisable) trail->SetParent(nullptr);
    }
    void OnDestroy() override {
        if (!inDisable) trail->SetParent(nullptr);
    }
    // Must be set before the component is disabled or destroyed, because the callbacks use it
    // without a check.
    Node* trail = nullptr;
    bool inDisable = false;
};

/// Creates a child with a Recorder when it is disabled.
class DisableSpawner : public engine::ComponentOf<DisableSpawner> {
public:
    void OnDisable() override { spawned = Node::Create("spawn", GetNode())->AddComponent<Recorder>("spawn"); }
    // Static, so the test can read it after the component is gone, and a handle, so it turns empty
    // when the Recorder dies.
    static inline engine::Handle<Recorder> spawned;
};

/// Notes its Update in the journal under its label.
class Step : public engine::ComponentOf<Step> {
public:
    explicit Step(std::string label = "") : label(std::move(label)) {}
    void Update() override { Journal().push_back(label); }
    std::string label;
};

// Throws from every Update. The loop has to catch it, or the components after it would lose their
// frame.
class Thrower : public engine::ComponentOf<Thrower> {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

}  // namespace

TEST_F(LifecycleTest, CreationRunsAwakeEnableThenStartBeforeFirstFrame) {
    Node* node = Node::Create("n");
    node->AddComponent<Recorder>("a");
    EXPECT_EQ(Journal(), (Strings{"a.Awake", "a.OnEnable"}));
    loop.Step();
    loop.Step();
    // The journal is not cleared, so it covers both frames: Start comes once, and each frame has
    // one FixedUpdate because the frame step and the fixed step are both 1/60 s.
    EXPECT_EQ(Journal(), (Strings{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                  "a.LateUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
    Node* node = Node::Create("n");
    node->SetActive(false);
    node->AddComponent<Recorder>("a");
    loop.Step();
    EXPECT_TRUE(Journal().empty());
    // Awake and OnEnable run inside this call, with no step needed; Start still waits for the next
    // frame.
    node->SetActive(true);
    EXPECT_EQ(Journal(), (Strings{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivationEnables) {
    Node* parent = Node::Create("p");
    Node* child = Node::Create("c", parent);
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    loop.Step();
    Journal().clear();

    // Only the parent's own flag changes. The child keeps ActiveSelf() true and is off through its
    // parent alone, yet both get OnDisable, the parent first.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(Journal(), (Strings{"p.OnDisable", "c.OnDisable"}));
    loop.Step();
    EXPECT_EQ(Journal().size(), 2u) << "inactive components are not updated";

    Journal().clear();
    child->SetActive(false);  // stays inactive: no callbacks now, none on parent reactivation
    parent->SetActive(true);
    EXPECT_EQ(Journal(), (Strings{"p.OnEnable"}));
}

TEST_F(LifecycleTest, DisablingComponentStopsItsFrameCallbacks) {
    auto* counter = Node::Create("n")->AddComponent<Counter>();
    loop.Step();
    counter->SetEnabled(false);
    loop.Step();
    counter->SetEnabled(true);
    loop.Step();
    // Three frames ran and the middle one fell in the disabled stretch, which leaves two updates.
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(LifecycleTest, DestroyIsDeferredToFrameEndAndCoversChildren) {
    Node* parent = Node::Create("p");
    Node* child = Node::Create("c", parent);
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    engine::Handle<Node> parentHandle(parent);
    engine::Handle<Node> childHandle(child);
    engine::Handle<Recorder> recorder(child->GetComponent<Recorder>());
    loop.Step();
    Journal().clear();

    Object::Destroy(parent);
    EXPECT_TRUE(parentHandle) << "still alive until the end of the frame";
    EXPECT_TRUE(parent->IsDestroyPending());
    loop.Step();
    // The dying nodes still get their whole frame, and destruction follows LateUpdate. Both
    // OnDisable calls come before the first OnDestroy, so no node of the subtree is destroyed
    // while another is still enabled.
    EXPECT_EQ(Journal(),
              (Strings{"p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update", "p.LateUpdate",
                       "c.LateUpdate", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(recorder.Get(), nullptr);
    EXPECT_EQ(loop.Scenes().ActiveScene()->RootCount(), 0);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    Node* node = Node::Create("n");
    engine::Handle<Node> handle(node);
    Object::Destroy(node, 0.5f);
    // A frame lasts 1/60 s, so 29 frames make about 0.483 s, just short of the 0.5 s delay. The
    // ten frames at time scale 0 add nothing, and the one after them, the 30th that counts,
    // reaches the delay and destroys the node.
    for (int i = 0; i < 29; ++i) loop.Step();
    EXPECT_TRUE(handle);
    loop.SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) loop.Step();
    EXPECT_TRUE(handle) << "paused game time does not count";
    loop.SetTimeScale(1.0f);
    loop.Step();
    EXPECT_FALSE(handle);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheNode) {
    Node* node = Node::Create("n");
    auto* recorder = node->AddComponent<Recorder>("a");
    node->AddComponent<Idle>();
    Journal().clear();
    // The Recorder has not started when it is queued, yet it still gets Start and a full frame
    // before it goes.
    Object::Destroy(recorder);
    loop.Step();
    EXPECT_EQ(Journal(), (Strings{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable",
                                  "a.OnDestroy"}));
    EXPECT_EQ(node->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(node->GetComponent<Idle>(), nullptr);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
    Node* node = Node::Create("n");
    node->AddComponent<Spawner>();
    // The starts of this frame are over when Spawner's Update adds the Recorder, so it gets no
    // LateUpdate either, although that phase is still to come.
    loop.Step();
    EXPECT_EQ(Journal(), (Strings{"late.Awake", "late.OnEnable"})) << "not started: no frame callbacks yet";
    loop.Step();
    EXPECT_EQ(Journal(), (Strings{"late.Awake", "late.OnEnable", "late.Start", "late.FixedUpdate",
                                  "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, IdleComponentsAreNotVisited) {
    for (int i = 0; i < 100; ++i) Node::Create("idle")->AddComponent<Idle>();
    auto* counter = Node::Create("busy")->AddComponent<Counter>();
    // A component is listed only for the frame callbacks its class overrides: the hundred Idle
    // components add nothing, and Counter enters the update list alone.
    EXPECT_EQ(loop.UpdateListSize(), 1);
    EXPECT_EQ(loop.FixedUpdateListSize(), 0);
    EXPECT_EQ(loop.LateUpdateListSize(), 0);
    loop.Step();
    EXPECT_EQ(counter->updates, 1);
    Object::Destroy(counter->GetNode());
    loop.Step();
    EXPECT_EQ(loop.UpdateListSize(), 0);
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    engine::LogCapture capture;
    // Added first, so it updates before the counter; the counter's single update then shows that
    // the loop went on past the exception.
    Node::Create("bad")->AddComponent<Thrower>();
    auto* counter = Node::Create("good")->AddComponent<Counter>();
    loop.Step();
    EXPECT_EQ(counter->updates, 1);
    EXPECT_TRUE(capture.Contains("boom", engine::LogLevel::Error));
}

TEST_F(LifecycleTest, ApplicationEventsReachActiveComponents) {
    Node::Create("a")->AddComponent<Recorder>("a");
    Node* off = Node::Create("b");
    off->AddComponent<Recorder>("b");
    // Switched off after it woke, so the clear below drops its OnDisable along with the earlier
    // entries.
    off->SetActive(false);
    Journal().clear();
    loop.SendApplicationPause(true);
    loop.SendApplicationQuit();
    EXPECT_EQ(Journal(), (Strings{"a.Pause", "a.Quit"}));
}

TEST_F(LifecycleTest, LoopTeardownDestroysEverything) {
    {
        // A new node goes to the current loop, so this one is made current before Create. No frame
        // runs: OnDisable and OnDestroy come from the loop's destructor at the closing brace.
        engine::FrameLoop inner;
        inner.MakeCurrent();
        Node::Create("n")->AddComponent<Recorder>("t");
        Journal().clear();
    }
    // The inner loop no longer exists, so the fixture's loop has to be made current again.
    loop.MakeCurrent();
    EXPECT_EQ(Journal(), (Strings{"t.OnDisable", "t.OnDestroy"}));
}

TEST_F(LifecycleTest, NodeMovedOutOfADyingParentLivesOnAsAnOrdinaryNode) {
    for (bool inDisable : {false, true}) {
        SCOPED_TRACE(inDisable ? "moved from OnDisable" : "moved from OnDestroy");
        // Each round has a scene of its own, so unloading it at the end can show that the moved
        // trail still belongs to it.
        engine::Scene* battle = loop.Scenes().CreateScene("Battle");
        loop.Scenes().SetActiveScene(battle);
        Node* ship = Node::Create("ship");
        Node* trail = Node::Create("trail", ship);
        // Created after the trail, so it follows it among the ship's children. Taking the trail
        // out during the walk over them must not make the walk miss this one.
        Node::Create("sibling", ship)->AddComponent<Recorder>("sibling");
        trail->AddComponent<Recorder>("trail");
        auto* counter = trail->AddComponent<Counter>();
        auto* trailer = ship->AddComponent<Trailer>();
        trailer->trail = trail;
        trailer->inDisable = inDisable;
        engine::Handle<Node> kept(trail);
        loop.Step();
        Journal().clear();

        Object::Destroy(ship);
        loop.Step();
        ASSERT_TRUE(kept);
        EXPECT_EQ(trail->Parent(), nullptr);
        EXPECT_EQ(trail->GetScene(), battle);
        // Moved before its own OnDisable, the trail never stopped; moved later, it wakes again.
        EXPECT_EQ(Entries("trail.On"), inDisable ? Strings{} : (Strings{"trail.OnDisable", "trail.OnEnable"}))
            << "no OnDestroy for what left the dying subtree";
        EXPECT_EQ(Entries("sibling.On"), (Strings{"sibling.OnDisable", "sibling.OnDestroy"}))
            << "the sibling after the moved node is not skipped";
        const int updates = counter->updates;
        loop.Step();
        EXPECT_EQ(counter->updates, updates + 1) << "updated again";

        loop.Scenes().UnloadScene(battle);
        for (int i = 0; i < 3; ++i) loop.Step();
        EXPECT_FALSE(kept) << "destroyed with its scene";
        EXPECT_EQ(loop.Scenes().SceneCount(), 1) << "the unloaded scene left the list";
        EXPECT_EQ(Entries("trail.").back(), "trail.OnDestroy");
        // The battle scene is gone, so the remaining scene becomes the active one before the next
        // round.
        loop.Scenes().SetActiveScene(loop.Scenes().Scenes().front());
    }
}

TEST_F(LifecycleTest, NodeCreatedUnderADyingNodeGoesWithItAsleep) {
    Node* parent = Node::Create("parent");
    parent->AddComponent<DisableSpawner>();
    loop.Step();
    Object::Destroy(parent);
    // The parent's OnDisable creates the child in the middle of the destruction pass. The child
    // must go in the same pass without waking, since an enabled Recorder would enter the frame
    // lists; the size check below rules that out.
    loop.Step();
    EXPECT_FALSE(DisableSpawner::spawned) << "gone with its parent";
    EXPECT_TRUE(Entries("spawn.").empty()) << "no unpaired OnEnable/OnDestroy";
    EXPECT_EQ(loop.UpdateListSize(), 0);
}

TEST_F(LifecycleTest, FrameOrderStaysTheOrderOfAdditionAcrossDisableAndPoolReuse) {
    auto* input = Node::Create("player")->AddComponent<Step>("input");
    Node* pooled = Node::Create("bullet");
    pooled->AddComponent<Step>("bullet");
    // On the player's node but added after the bullet, so order of addition (input, bullet, motor)
    // differs from order by node (input, motor, bullet).
    auto* motor = input->GetNode()->AddComponent<Step>("motor");
    loop.Step();
    Journal().clear();

    input->SetEnabled(false);
    input->SetEnabled(true);
    pooled->SetActive(false);  // back to the pool
    loop.Step();
    pooled->SetActive(true);  // reused
    motor->SetEnabled(false);
    loop.Step();
    motor->SetEnabled(true);
    input->SetEnabled(false);
    input->SetEnabled(true);
    loop.Step();
    // By frame: "input, motor" while the bullet is pooled, "input, bullet" while the motor is off,
    // then all three. If enabling appended to the end of the list, the first frame would read
    // "motor, input".
    EXPECT_EQ(Journal(), (Strings{"input", "motor", "input", "bullet", "input", "bullet", "motor"}));
}
