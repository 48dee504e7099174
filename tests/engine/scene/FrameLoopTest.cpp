#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"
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

TEST_F(FrameLoopTest, NegativeOrNanTimeScaleStopsGameTimeWithAWarning) {
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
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
