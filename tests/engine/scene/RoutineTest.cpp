/*
 * Runs coroutines owned by components one frame at a time and checks when they resume, what ends
 * them and whether their frames are freed. StartRoutine runs a body up to its first wait; after
 * that each loop.Step() resumes the waits that are due. Results come back through the host's
 * marks, order and ticks, through the shared journal, and through Tracker::alive, which falls to 0
 * once no tracked coroutine frame is left. The default step is 1/60 second and the first step is
 * frame 1, so expected frame numbers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"

using engine::Node;
using engine::Object;
using engine::Routine;
using scenetest::Journal;

namespace {

/// Counts live instances, to prove that coroutine frames are freed.
struct Tracker {
    static inline int alive = 0;
    Tracker() { ++alive; }
    // Copies are counted too, since the destructor takes one off for each instance whichever way
    // it was made.
    Tracker(const Tracker&) { ++alive; }
    ~Tracker() { --alive; }
};

class Host : public engine::ComponentOf<Host> {
public:
    Routine WaitThenMark(float seconds) {
        // As a local it lives in the coroutine frame, so it is counted down when the body ends or
        // when a suspended frame is destroyed.
        Tracker tracker;
        co_await engine::WaitSeconds(seconds);
        marks.push_back(engine::Time::FrameCount());
    }
    // Does not end by itself; a test has to stop it or take its owner away. ticks goes up after
    // the wait, so it counts resumes and is still 0 right after the start.
    Routine Forever() {
        Tracker tracker;
        for (;;) {
            co_await engine::WaitFrame();
            ++ticks;
        }
    }
    Routine Child(int value) {
        Tracker tracker;
        co_await engine::WaitFrame();
        order.push_back(value);
    }
    // Holds no Tracker itself, so Tracker::alive shows just the child being awaited at that
    // moment.
    Routine Parent() {
        order.push_back(0);
        co_await Child(1);
        co_await Child(2);
        order.push_back(3);
    }
    // Waits for three different points of a frame in turn and journals each resume, to be read
    // against the entries from Update and LateUpdate.
    Routine Phases() {
        co_await engine::WaitEndOfFrame();
        Journal().push_back("end");
        co_await engine::WaitPhysicsStep();
        Journal().push_back("physics");
        co_await engine::WaitFrame();
        Journal().push_back("frame");
    }
    Routine Failing() {
        Tracker tracker;
        // Waiting for a child first moves the throw out of StartRoutine and into a later routine
        // pass, where the loop has to deal with it.
        co_await Child(9);
        throw std::runtime_error("routine broke");
    }
    // The operation is taken by value, so the coroutine frame keeps its own share of it across the
    // wait.
    template <typename Op>
    Routine AwaitOp(std::shared_ptr<Op> op) {
        co_await engine::Await(op);
        marks.push_back(engine::Time::FrameCount());
    }
    Routine HideSelfThenWait() {
        Tracker tracker;
        // The frame cannot be freed here because its body is still executing. Control comes back
        // from SetActive, reaches the co_await and suspends, and only then may the frame go; the
        // line after the wait must not run.
        GetNode()->SetActive(false);  // stops this very routine while it runs
        co_await engine::WaitFrame();
        ++ticks;
    }
    // Both the parameter and the lambda refer to the caller's bool, so it has to outlive the wait.
    Routine WaitFlag(const bool& flag) {
        co_await engine::WaitUntil([&flag] { return flag; });
        marks.push_back(engine::Time::FrameCount());
    }
    void Update() override { Journal().push_back("update"); }
    void LateUpdate() override { Journal().push_back("late"); }

    // Frame numbers at which waits ended, so a test can check the exact frame of a resume.
    std::vector<int64_t> marks;
    std::vector<int> order;
    int ticks = 0;
};

/// Works every frame; its ticks are also counted in a static, readable once the worker is gone.
class Worker : public engine::ComponentOf<Worker> {
public:
    static inline int ticks = 0;
    Routine Work(int frames) {
        Tracker tracker;
        for (int i = 0; i < frames; ++i) {
            co_await engine::WaitFrame();
            ++own;  // a member: resumed on a freed worker, this is what the sanitizer reports
            ++ticks;
        }
    }
    int own = 0;
};

/// Awaits a worker's member routine and notes what the co_await gave and when.
class Boss : public engine::ComponentOf<Boss> {
public:
    Routine Run(Worker* worker, int frames) {
        bool ended = co_await worker->Work(frames);  // g++ 12 mishandles co_await inside ?: here
        finished = ended ? 1 : 0;
        resumedAt = engine::Time::FrameCount();
    }
    // Stays -1 until the await returns, then becomes 1 if the worker's routine ran to its end or 0
    // if it was cut off.
    int finished = -1;
    int64_t resumedAt = -1;
};

// An operation the test completes by hand; IsDone() is the whole interface that engine::Await is
// given here.
struct FakeOperation {
    bool done = false;
    bool IsDone() const { return done; }
};

class RoutineTest : public scenetest::LoopTest {
protected:
    // The counter is static and outlives each test, so a count left over from one test must not
    // spoil the next.
    void SetUp() override { Tracker::alive = 0; }
    // Member initialisers run after the LoopTest constructor, so the loop is already current when
    // this node is created.
    Host* host = Node::Create("host")->AddComponent<Host>();
};

}  // namespace

TEST_F(RoutineTest, GameSecondsStandStillWhileTimeScaleIsZero) {
    host->StartRoutine(host->WaitThenMark(2.0f));
    loop.SetTimeScale(0.0f);
    // Frames are still counted at time scale 0, so these 300 steps take the frame number to 300
    // without using up any of the two seconds.
    for (int i = 0; i < 300; ++i) loop.Step();
    EXPECT_TRUE(host->marks.empty());
    loop.SetTimeScale(1.0f);
    // Two seconds at 1/60 are 120 frames. After 119 the wait still holds; the next step ends it at
    // frame 300 + 120 = 420.
    for (int i = 0; i < 119; ++i) loop.Step();
    EXPECT_TRUE(host->marks.empty());
    loop.Step();
    ASSERT_EQ(host->marks.size(), 1u);
    EXPECT_EQ(host->marks[0], 420);
    EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsForTheNextFrame) {
    loop.Step();
    // Started after frame 1, the zero wait must not finish inside StartRoutine; it resumes in
    // frame 2.
    host->StartRoutine(host->WaitThenMark(0.0f));
    EXPECT_TRUE(host->marks.empty());
    loop.Step();
    EXPECT_EQ(host->marks, (std::vector<int64_t>{2}));
}

TEST_F(RoutineTest, DestroyedOwnerEndsRoutinesAndFreesFrames) {
    engine::RoutineHandle handle = host->StartRoutine(host->Forever());
    host->StartRoutine(host->WaitThenMark(5.0f));
    loop.Step();
    EXPECT_EQ(Tracker::alive, 2);
    EXPECT_TRUE(handle.IsRunning());
    // Destruction takes effect by the end of the step, so the frames are checked after it. The
    // handle can still be asked once its owner is gone and reports not running.
    Object::Destroy(host->GetNode());
    loop.Step();
    EXPECT_EQ(Tracker::alive, 0);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(loop.Routines().RunningCount(), 0);
}

TEST_F(RoutineTest, DeactivatedOwnerStopsRoutinesButDisabledComponentDoesNot) {
    host->StartRoutine(host->Forever());
    loop.Step();
    host->SetEnabled(false);
    loop.Step();
    // One tick came while enabled and one while disabled.
    EXPECT_EQ(host->ticks, 2) << "a disabled component's routines keep running";
    host->GetNode()->SetActive(false);
    loop.Step();
    EXPECT_EQ(Tracker::alive, 0);
    // Activating the node again does not revive a stopped routine, so ticks stays at 2.
    host->GetNode()->SetActive(true);
    loop.Step();
    EXPECT_EQ(host->ticks, 2);
}

TEST_F(RoutineTest, StartOnInactiveNodeIsRefusedWithWarning) {
    engine::LogCapture capture;
    host->GetNode()->SetActive(false);
    // The coroutine is already created as an argument when StartRoutine refuses it, so the refusal
    // has to release it as well as return an empty handle.
    engine::RoutineHandle handle = host->StartRoutine(host->Forever());
    EXPECT_FALSE(handle);
    EXPECT_EQ(Tracker::alive, 0);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);
}

TEST_F(RoutineTest, StopRoutineAndStopAll) {
    engine::RoutineHandle first = host->StartRoutine(host->Forever());
    engine::RoutineHandle second = host->StartRoutine(host->Forever());
    // Stopped before its first resume, so the single tick below comes from the second routine
    // alone.
    host->StopRoutine(first);
    loop.Step();
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    EXPECT_EQ(host->ticks, 1);
    host->StopAllRoutines();
    loop.Step();
    EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, NestedRoutinesRunInOrderAndFreeChildren) {
    host->StartRoutine(host->Parent());
    EXPECT_EQ(host->order, (std::vector<int>{0}));
    // A finished child hands back within the same pass: this step adds 1 and starts Child(2),
    // which waits for the next frame. The second step then adds both 2 and 3.
    loop.Step();
    EXPECT_EQ(host->order, (std::vector<int>{0, 1}));
    loop.Step();
    EXPECT_EQ(host->order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Tracker::alive, 0);
    EXPECT_EQ(loop.Routines().RunningCount(), 0);
}

TEST_F(RoutineTest, StoppingParentFreesAwaitedChild) {
    engine::RoutineHandle handle = host->StartRoutine(host->Parent());
    // The one live tracker belongs to Child(1), which the parent is awaiting. Stopping the parent
    // must free that frame too, before it can append its value.
    EXPECT_EQ(Tracker::alive, 1);
    host->StopRoutine(handle);
    loop.Step();
    EXPECT_EQ(Tracker::alive, 0);
    EXPECT_EQ(host->order, (std::vector<int>{0}));
}

TEST_F(RoutineTest, ExceptionEndsRoutineWithErrorLine) {
    engine::LogCapture capture;
    host->StartRoutine(host->Failing());
    // Child(9) ends in this pass and the throw follows at once. The exception is turned into an
    // error line and does not leave Step(), so the loop stays usable.
    loop.Step();
    EXPECT_TRUE(capture.Contains("routine broke", engine::LogLevel::Error));
    EXPECT_EQ(loop.Routines().RunningCount(), 0);
    EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, WaitsResumeInTheirPhases) {
    // Gets one frame out of the way before the journal is cleared, leaving three known frames to
    // compare.
    loop.Step();
    host->StartRoutine(host->Phases());
    Journal().clear();
    // The first of these steps gives update, late, end. The second begins with physics and then
    // gives update, late. The third gives update, frame, late, so within a frame routines resume
    // after Update and before LateUpdate.
    loop.Step();
    loop.Step();
    loop.Step();
    // A frame wait begun in a physics step resumes in a later frame's routine pass.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"update", "late", "end", "physics", "update", "late",
                                                   "update", "frame", "late"}));
}

TEST_F(RoutineTest, NoPhysicsStepsWhileTimeScaleIsZero) {
    loop.SetTimeScale(0.0f);
    host->StartRoutine(host->Phases());
    // The end-of-frame wait still resumes at time scale 0, which leaves the routine waiting for a
    // physics step that does not come.
    for (int i = 0; i < 5; ++i) loop.Step();
    EXPECT_EQ(loop.PhysicsStepCount(), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "physics"), 0);
    loop.SetTimeScale(1.0f);
    // One frame of 1/60 at normal scale fills exactly one fixed step, which releases the waiting
    // routine.
    loop.Step();
    EXPECT_EQ(loop.PhysicsStepCount(), 1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "physics"), 1);
}

TEST_F(RoutineTest, AwaitOperationAndCondition) {
    auto op = std::make_shared<FakeOperation>();
    host->StartRoutine(host->AwaitOp(op));
    loop.Step();
    loop.Step();
    EXPECT_TRUE(host->marks.empty());
    op->done = true;
    loop.Step();
    EXPECT_EQ(host->marks, (std::vector<int64_t>{3}));

    auto finished = std::make_shared<FakeOperation>();
    finished->done = true;
    host->StartRoutine(host->AwaitOp(finished));
    // No step lies between the two marks: the second is made inside StartRoutine while the frame
    // count is still 3.
    EXPECT_EQ(host->marks, (std::vector<int64_t>{3, 3})) << "an operation already done continues at once";

    // Has to stay in scope until the routine has read it, which happens in the step below.
    bool flag = true;
    host->StartRoutine(host->WaitFlag(flag));
    EXPECT_EQ(host->marks.size(), 2u) << "a condition is first checked in the next frame";
    loop.Step();
    EXPECT_EQ(host->marks, (std::vector<int64_t>{3, 3, 4}));
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnNodeEndsSafely) {
    host->StartRoutine(host->HideSelfThenWait());
    // StartRoutine has run the whole first stretch, deactivation included, and the frame is gone
    // by the time it returns.
    EXPECT_EQ(Tracker::alive, 0) << "freed once it has suspended, not while it was still running";
    loop.Step();
    EXPECT_EQ(host->ticks, 0);
}

TEST_F(RoutineTest, RealSecondsIgnoreTimeScale) {
    struct RealHost : engine::ComponentOf<RealHost> {
        Routine Wait() {
            co_await engine::WaitRealSeconds(0.5f);
            done = true;
        }
        bool done = false;
    };
    auto* real = host->GetNode()->AddComponent<RealHost>();
    real->StartRoutine(real->Wait());
    loop.SetTimeScale(0.0f);
    // Half a second is 30 steps of 1/60, so 29 fall short. Real time is summed from the step
    // lengths and not read from a clock, so the result doesn't depend on how fast the test runs.
    for (int i = 0; i < 29; ++i) loop.Step();
    EXPECT_FALSE(real->done);
    loop.Step();
    EXPECT_TRUE(real->done);
}

TEST_F(RoutineTest, AwaitedMemberRoutineEndsWithItsOwnerAndTheAwaiterGoesOn) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "worker destroyed" : "worker deactivated");
        auto* worker = Node::Create("worker")->AddComponent<Worker>();
        auto* boss = Node::Create("boss")->AddComponent<Boss>();
        // The static survives from one pass of the loop to the next, so it is cleared for each.
        Worker::ticks = 0;
        // 100 frames are far more than the test steps through, so only the loss of the worker can
        // end the awaited routine. Boss starts the chain, yet Work belongs to the worker.
        engine::RoutineHandle handle = boss->StartRoutine(boss->Run(worker, 100));
        loop.Step();
        loop.Step();
        EXPECT_EQ(Worker::ticks, 2);
        if (destroy) {
            Object::Destroy(worker->GetNode());
            loop.Step();  // the worker still ticks in this frame; it is destroyed at its end
        } else {
            // Deactivation frees the routine at once, without a step, so ticks stays at 2 here and
            // reaches 3 in the destroy case.
            worker->GetNode()->SetActive(false);
        }
        EXPECT_EQ(Tracker::alive, 0) << "the worker's routine frame goes with the worker";
        EXPECT_EQ(boss->resumedAt, -1) << "the awaiter goes on in the next routine pass";
        const int ticks = Worker::ticks;
        // Taken before stepping: the boss has to resume in the very next frame, not in one of the
        // later two.
        const int64_t next = loop.FrameCount() + 1;
        for (int i = 0; i < 3; ++i) loop.Step();
        EXPECT_EQ(Worker::ticks, ticks);
        EXPECT_EQ(boss->finished, 0) << "co_await yields false for a routine cut off by its owner";
        EXPECT_EQ(boss->resumedAt, next);
        EXPECT_FALSE(handle.IsRunning());
        Object::Destroy(boss->GetNode());
        // In the destroy case the worker is already gone and its pointer must not be used. Both
        // nodes are removed so that the next pass starts with neither.
        if (!destroy) Object::Destroy(worker->GetNode());
        loop.Step();
    }
}

TEST_F(RoutineTest, AwaitedMemberRoutineOfAnotherComponentThatEndsGivesTrue) {
    auto* worker = Node::Create("worker")->AddComponent<Worker>();
    auto* boss = Node::Create("boss")->AddComponent<Boss>();
    boss->StartRoutine(boss->Run(worker, 2));
    loop.Step();
    loop.Step();
    // Work(2) ticks in frames 1 and 2 and ends in the second, so the boss goes on in frame 2 with
    // true.
    EXPECT_EQ(boss->finished, 1);
    EXPECT_EQ(boss->resumedAt, 2) << "a child that ends hands back in the same pass";
    Object::Destroy(worker->GetNode());
    loop.Step();
    EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, RoutineStartedWhenAChildsOnDisableReactivatesItsParentKeepsRunning) {
    /// Reactivates its parent once, from its OnDisable.
    struct Bouncer : engine::ComponentOf<Bouncer> {
        void OnDisable() override {
            // Runs while the parent's SetActive(false) is still in progress, so the activation is
            // nested inside the deactivation. Clearing bounce lets later deactivations go through.
            if (bounce) GetNode()->Parent()->SetActive(true);
            bounce = false;
        }
        bool bounce = true;
    };
    /// Starts its routine in every OnEnable.
    struct Starter : engine::ComponentOf<Starter> {
        explicit Starter(Host* h) : host(h) {}
        // Runs twice: when the component is added and again after the bounce. The second start
        // replaces the handle, and the outer deactivation must not sweep that new routine away.
        void OnEnable() override { handle = StartRoutine(host->Forever()); }
        Host* host;
        engine::RoutineHandle handle;
    };
    Node* parent = host->GetNode();
    auto* starter = parent->AddComponent<Starter>(host);
    Node::Create("child", parent)->AddComponent<Bouncer>();
    parent->SetActive(false);
    EXPECT_TRUE(parent->ActiveSelf()) << "the child's OnDisable made it active again";
    EXPECT_TRUE(starter->handle.IsRunning()) << "started by the resulting OnEnable";
    loop.Step();
    // A single tick also shows that the routine from the first OnEnable was stopped; with both
    // running it would be 2.
    EXPECT_EQ(host->ticks, 1);
}

TEST_F(RoutineTest, AHandleStopsOnlyItsOwnersRoutineAndACloneCopyIsEmpty) {
    /// Keeps the handle of its routine as a member, as game components do.
    struct Keeper : engine::ComponentOf<Keeper> {
        void Awake() override {}
        engine::RoutineHandle handle;
    };
    auto* keeper = host->GetNode()->AddComponent<Keeper>();
    // The routine belongs to the component that starts it, here the keeper, although its body is a
    // member of the host.
    keeper->handle = keeper->StartRoutine(host->Forever());
    ASSERT_TRUE(keeper->handle.IsRunning());

    engine::LogCapture capture;
    host->StopRoutine(keeper->handle);
    EXPECT_TRUE(keeper->handle.IsRunning()) << "another component's handle stops nothing";
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);

    auto* copy = Object::Instantiate(*keeper);
    EXPECT_FALSE(copy->handle) << "a copy refers to none of the original's routines";
    EXPECT_FALSE(copy->handle.IsRunning());
    // Stopping an empty handle has no effect on the original's routine, so a clone cannot end work
    // it never started.
    copy->StopRoutine(copy->handle);
    EXPECT_TRUE(keeper->handle.IsRunning());
    keeper->StopRoutine(keeper->handle);
    EXPECT_FALSE(keeper->handle.IsRunning());
}
