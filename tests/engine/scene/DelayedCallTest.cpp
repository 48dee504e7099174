/*
 * Checks when delayed calls run, what ends them and which ones are refused. Calls are scheduled on
 * a host component by name, and stepping the loop runs those that are due in game time. The
 * expected frame numbers and counts assume 60 steps to a second. A call ends by running once, by
 * being cancelled or with its owner; being disabled or throwing an exception does not end it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Time.h"

using engine::Node;
using engine::Object;
using Frames = std::vector<int64_t>;

namespace {

/// A component with nothing of its own: the calls are what the tests schedule on it.
class Host : public engine::ComponentOf<Host> {};

class DelayedCallTest : public scenetest::LoopTest {
protected:
    void StepFor(int frames) {
        for (int i = 0; i < frames; ++i) loop.Step();
    }
    // The base class is constructed before this initializer runs, so its loop already exists when
    // the node is created.
    Host* host = Node::Create("host")->AddComponent<Host>();
};

}  // namespace

TEST_F(DelayedCallTest, OnceAndRepeatingCallsRunOnGameTimeUntilCancelledByName) {
    Frames once, ticks, slow;
    auto now = [] { return engine::Time::FrameCount(); };
    host->DelayCall("Explode", 0.5f, [&] { once.push_back(now()); });
    host->RepeatCall("Tick", 0.25f, 0.25f, [&] { ticks.push_back(now()); });
    host->RepeatCall("Slow", 1.0f, 1.0f, [&] { slow.push_back(now()); });
    EXPECT_TRUE(host->IsCallPending("Explode"));
    StepFor(60);
    // Half a second is 30 frames, and 0.25 seconds is 15, hence the ticks at 15, 30, 45 and 60.
    EXPECT_EQ(once, (Frames{30}));
    EXPECT_FALSE(host->IsCallPending("Explode")) << "a call without interval runs once";
    EXPECT_EQ(ticks, (Frames{15, 30, 45, 60}));
    EXPECT_EQ(slow, (Frames{60}));

    host->CancelCall("Tick");
    EXPECT_FALSE(host->IsCallPending("Tick"));
    EXPECT_TRUE(host->IsCallPending("Slow"));
    // Frames are still counted while time stands still. The next slow call is due after 60 running
    // frames, at 60 + 120 + 60 = 240.
    loop.SetTimeScale(0.0f);
    StepFor(120);
    EXPECT_EQ(slow, (Frames{60})) << "stands still while the game time does";
    loop.SetTimeScale(1.0f);
    StepFor(60);
    EXPECT_EQ(slow, (Frames{60, 240}));
    EXPECT_EQ(ticks.size(), 4u);
    host->CancelCalls();
    // Without a name, the question covers all calls of the component.
    EXPECT_FALSE(host->IsCallPending());
}

TEST_F(DelayedCallTest, CallsRunWhateverTheActiveStateAndEndWithTheirOwner) {
    int beats = 0;
    int selfCancelled = 0;
    // The repeating call keeps its own copy of this pointer, so the use count shows whether the
    // call still exists.
    auto token = std::make_shared<int>(0);
    host->RepeatCall("Beat", 0.0f, 1.0f / 60.0f, [&beats, token] { ++beats; });
    host->RepeatCall("Once", 0.0f, 1.0f / 60.0f, [&] {
        ++selfCancelled;
        // The call cancels itself while it is running, and its count must stay at 1.
        host->CancelCall("Once");
    });
    loop.Step();
    EXPECT_EQ(beats, 1) << "a zero delay still waits for the next frame";
    host->SetEnabled(false);
    host->GetNode()->SetActive(false);
    StepFor(2);
    EXPECT_EQ(beats, 3) << "disabling or deactivating does not stop a delayed call";
    EXPECT_EQ(selfCancelled, 1);

    // Destruction waits until the end of the frame. After the next step host points at a destroyed
    // component, so the remaining checks use local variables only.
    Object::Destroy(host->GetNode());
    loop.Step();  // still beats in this frame; the node goes at its end
    EXPECT_EQ(beats, 4);
    StepFor(3);
    EXPECT_EQ(beats, 4);
    EXPECT_EQ(token.use_count(), 1) << "the call is released with its owner";
}

TEST_F(DelayedCallTest, CallsThatCannotRunAreRefusedWithAWarning) {
    auto prototype = Node::CreateDetached("prototype");
    auto* detached = prototype->AddComponent<Host>();
    engine::LogCapture capture;
    // The component belongs to a detached node, so the call is refused even though its delay is
    // valid.
    detached->DelayCall("Never", 0.1f, [] {});
    // A repeating call needs an interval above zero; with 0 it is refused and not turned into a
    // single call.
    host->RepeatCall("Busy", 0.1f, 0.0f, [] {});
    EXPECT_FALSE(detached->IsCallPending());
    EXPECT_FALSE(host->IsCallPending());
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(capture.Contains("'Never'", engine::LogLevel::Warning));
    EXPECT_TRUE(capture.Contains("'Busy'", engine::LogLevel::Warning));
}

TEST_F(DelayedCallTest, AThrowingRepeatingCallIsLoggedAndGoesOn) {
    int runs = 0;
    host->RepeatCall("Faulty", 0.0f, 1.0f / 60.0f, [&] {
        ++runs;
        // The exception must not leave the step. Each of the two runs logs one error with the
        // call's name and this text, and the call stays scheduled.
        throw std::runtime_error("jammed");
    });
    engine::LogCapture capture;
    StepFor(2);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(capture.Contains("Delayed call 'Faulty' of", engine::LogLevel::Error));
    EXPECT_TRUE(capture.Contains("jammed", engine::LogLevel::Error));
}
