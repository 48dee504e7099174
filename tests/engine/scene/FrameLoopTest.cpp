#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "SceneTestSupport.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/RoutineWaits.h"

using engine::Node;
using scenetest::Journal;
using scenetest::Recorder;

namespace {

using FrameLoopTest = scenetest::LoopTest;

}  // namespace

// A component woken after Update (by a poll hook, as a scene load does) is listed for LateUpdate at
// once, but must not receive it before its Start, which comes at the start of the next frame.
TEST_F(FrameLoopTest, ComponentWokenAfterUpdateStartsBeforeAnyFrameCallback) {
    Node* node = Node::Create("late");
    node->SetActive(false);
    node->AddComponent<Recorder>("r");
    bool wake = true;
    loop.AddPollHook([&] {
        if (wake) node->SetActive(true);
        wake = false;
    });
    loop.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Journal().clear();
    loop.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

namespace {

/// Notes its frame callbacks and starts a routine that notes the frame and end-of-frame waits.
class Staged : public engine::ComponentOf<Staged> {
public:
    void Start() override { StartRoutine(Note()); }
    engine::Routine Note() {
        for (;;) {
            co_await engine::WaitFrame();
            Journal().push_back("frame routine");
            co_await engine::WaitEndOfFrame();
            Journal().push_back("end-of-frame routine");
        }
    }
    void Update() override { Journal().push_back("Update"); }
    void LateUpdate() override { Journal().push_back("LateUpdate"); }
};

}  // namespace

TEST_F(FrameLoopTest, PhasesRunInTheirPlaceOfTheFrame) {
    using engine::FramePhase;
    // Added out of frame order, two in one phase: the frame order holds, and one phase keeps the order of
    // adding.
    loop.AddPhaseHook(FramePhase::UILayout, [] { Journal().push_back("ui layout"); });
    loop.AddPhaseHook(FramePhase::Camera, [] { Journal().push_back("camera"); });
    loop.AddPhaseHook(FramePhase::IK, [] { Journal().push_back("ik"); });
    loop.AddPhaseHook(FramePhase::Animation, [] { Journal().push_back("animation"); });
    engine::FrameLoop::HookId second =
        loop.AddPhaseHook(FramePhase::Animation, [] { Journal().push_back("animation 2"); });
    loop.AddPollHook([] { Journal().push_back("poll"); });
    Node::Create("n")->AddComponent<Staged>();
    loop.Step();
    Journal().clear();
    loop.Step();
    const std::vector<std::string> frame = {
        "Update",     "poll", "frame routine", "animation", "animation 2",
        "LateUpdate", "ik",   "camera",        "ui layout", "end-of-frame routine"};
    EXPECT_EQ(Journal(), frame);

    loop.RemoveHook(second);
    engine::LogCapture log;
    EXPECT_EQ(loop.AddPhaseHook(FramePhase::IK, {}), 0);
    EXPECT_TRUE(log.Contains("AddPhaseHook: empty hook for the IK phase", engine::LogLevel::Error));
    Journal().clear();
    loop.Step();
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "animation 2"), 0);
    EXPECT_EQ(Journal().size(), frame.size() - 1);
}

TEST_F(FrameLoopTest, NegativeOrNonFiniteTimeScaleStopsGameTimeWithAWarning) {
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        engine::LogCapture log;
        loop.SetTimeScale(bad);
        EXPECT_EQ(loop.TimeScale(), 0.0f);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        const double before = loop.GameTime();
        loop.Step();
        EXPECT_EQ(loop.GameTime(), before);
        loop.SetTimeScale(1.0f);
    }
}

namespace {

/// Counts the seconds waits it sees end.
class Waiter : public engine::ComponentOf<Waiter> {
public:
    void Start() override { StartRoutine(Wait()); }
    engine::Routine Wait() {
        for (;;) {
            co_await engine::WaitSeconds(0.05f);
            ++ended;
        }
    }
    int ended = 0;
};

}  // namespace

// A NaN frame used to make every clock NaN for good: no physics step and no wait ever ended again.
TEST_F(FrameLoopTest, ANonFiniteFrameLastsNothingAndTheClocksGoOn) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    auto* waiter = Node::Create("w")->AddComponent<Waiter>();
    engine::LogCapture log;
    loop.Step();
    for (float bad : {kNaN, kInf, -kInf}) {
        const double game = loop.GameTime(), unscaled = loop.UnscaledTime(), real = loop.RealTime();
        const int64_t steps = loop.PhysicsStepCount();
        loop.Step(bad);
        EXPECT_EQ(loop.GameTime(), game) << bad;
        EXPECT_EQ(loop.UnscaledTime(), unscaled) << bad;
        EXPECT_EQ(loop.RealTime(), real) << bad;
        EXPECT_EQ(loop.DeltaTime(), 0.0f) << bad;
        EXPECT_EQ(loop.PhysicsStepCount(), steps) << bad;
        loop.Step();
        EXPECT_NEAR(loop.GameTime(), game + 1.0 / 60.0, 1e-9) << bad;
        EXPECT_EQ(loop.PhysicsStepCount(), steps + 1) << bad;
    }
    for (int i = 0; i < 6; ++i) loop.Step();
    EXPECT_GE(waiter->ended, 2) << "seconds waits still end";

    // The step setters refuse what would stop the physics steps or let one frame run them without end.
    for (float bad : {kNaN, kInf}) {
        loop.SetFixedStep(bad);
        loop.SetFrameStep(bad);
        loop.SetMaximumDeltaTime(bad);
    }
    EXPECT_EQ(loop.FixedStep(), 1.0f / 60.0f);
    EXPECT_EQ(loop.FrameStep(), 1.0f / 60.0f);
    EXPECT_EQ(loop.MaximumDeltaTime(), 1.0f / 3.0f);
#if ENGINE_ASSERTS_ENABLED
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4) << "once per field of the loop";
    EXPECT_TRUE(log.Contains("FrameLoop.Step: refused a non-finite value"));
#endif
}

namespace {

/// When destroyed, destroys the next node and, when impatient, asks for the frame's destruction there and
/// then.
class Chain : public engine::ComponentOf<Chain> {
public:
    void OnDestroy() override {
        if (next) engine::Object::Destroy(next);
        if (impatient) engine::FrameLoop::Current()->RunDestruction();
    }
    Node* next = nullptr;
    bool impatient = false;
};

}  // namespace

// A destruction pass under a running one swapped out the list the outer pass was walking (and grew it,
// freeing what the outer pass went on to read).
TEST_F(FrameLoopTest, DestructionIsNotRunFromInsideADestructionPass) {
    std::vector<Node*> nodes;
    std::vector<engine::Handle<Node>> handles;
    for (const char* name : {"first", "second", "third", "tail"}) {
        nodes.push_back(Node::Create(name));
        nodes.back()->AddComponent<Recorder>(name);
        handles.emplace_back(nodes.back());
    }
    auto* first = nodes[0]->AddComponent<Chain>();
    first->next = nodes[1];
    first->impatient = true;
    nodes[1]->AddComponent<Chain>()->next = nodes[2];
    loop.Step();
    Journal().clear();
    engine::LogCapture log;
    engine::Object::Destroy(nodes[0]);
    engine::Object::Destroy(nodes[3]);
    loop.Step();
    EXPECT_TRUE(log.Contains("RunDestruction: already destroying", engine::LogLevel::Error));
    for (const auto& handle : handles)
        EXPECT_FALSE(handle) << "what was queued meanwhile went in the same pass";
    std::vector<std::string> destroyed;
    for (const std::string& entry : Journal()) {
        if (entry.ends_with(".OnDestroy")) destroyed.push_back(entry);
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"first.OnDestroy", "tail.OnDestroy", "second.OnDestroy",
                                                   "third.OnDestroy"}));
}
