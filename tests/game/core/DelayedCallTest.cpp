/*
 * Drives delayed and cross-thread work by stepping a frame loop by hand, so time moves only when a
 * test calls Step. TimerDelay tasks wait for game time, while MainThreadDispatcher actions wait
 * for the next update. Both write into the fixture's journal, whose order is then checked. The
 * last test covers Singleton separately, with real threads and no loop.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/Singleton.h"
#include "game/core/TimerDelay.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using Utils::MainThreadDispatcher;

class DelayedCallTest : public ::testing::Test {
protected:
    void SetUp() override { loop.MakeCurrent(); }
    // The host is set through a static call, so it is cleared here and not carried over from this
    // test's loop into the next.
    void TearDown() override { TimerDelay::SetHost(nullptr); }
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) loop.Step();
    }
    engine::FrameLoop loop;
    std::vector<std::string> journal;
};

TEST_F(DelayedCallTest, ScheduleRunsOnGameTimeAndNeverWithinTheCall) {
    TimerDelay::Schedule(0.0f, [this] { journal.push_back("now"); });
    EXPECT_TRUE(journal.empty());
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("now"));

    TimerDelay::Schedule(0.5f, [this] { journal.push_back("later"); });
    Steps(10);
    engine::Time::SetTimeScale(0.0f);
    Steps(100);  // paused: the remaining delay waits
    EXPECT_EQ(journal.size(), 1u);
    engine::Time::SetTimeScale(1.0f);
    // Ten steps before the pause and 19 after it make 29, short of 0.5 s; two more make 31, past
    // it. A step is thus about 1/60 s, and nothing is asserted at step 30, where rounding could
    // decide.
    Steps(19);
    EXPECT_EQ(journal.size(), 1u);
    Steps(2);
    EXPECT_THAT(journal, ElementsAre("now", "later"));
}

TEST_F(DelayedCallTest, TaskOfADestroyedOwnerDoesNotRunAndAThrowingTaskSparesTheOthers) {
    auto* owner = engine::Node::Create("owner");
    TimerDelay::Schedule(0.1f, *owner, [this] { journal.push_back("owned"); });
    TimerDelay::Schedule(0.1f, [] { throw std::runtime_error("task failed"); });
    TimerDelay::Schedule(0.1f, [this] { journal.push_back("free"); });
    engine::Object::Destroy(owner);
    engine::LogCapture log;
    // Ten steps are about 0.17 s, enough for all three delays of 0.1 s to run out.
    Steps(10);
    EXPECT_THAT(journal, ElementsAre("free"));
    EXPECT_TRUE(log.Contains("task failed", engine::LogLevel::Error));
}

TEST_F(DelayedCallTest, DispatcherRunsActionsFromAnotherThreadInOrderNextUpdate) {
    engine::Node::Create("host")->AddComponent<MainThreadDispatcher>();
    std::thread worker([this] {
        for (int i = 0; i < 100; ++i)
            MainThreadDispatcher::AddTask([this, i] { journal.push_back(std::to_string(i)); });
    });
    // Joining first means all 100 actions are queued before the step. They run inside Step on this
    // thread, so the journal needs no lock.
    worker.join();
    loop.Step();
    ASSERT_EQ(journal.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(journal[static_cast<size_t>(i)], std::to_string(i));
}

TEST_F(DelayedCallTest, DispatcherFailuresNestingAndDeadTargets) {
    auto* dispatcher = engine::Node::Create("host")->AddComponent<MainThreadDispatcher>();
    EXPECT_EQ(MainThreadDispatcher::Instance(), dispatcher);
    auto* target = engine::Node::Create("target");
    // The id is taken while the node still exists; the step below completes the destruction before
    // any action names it as target.
    const engine::ObjectId targetId = target->Identity();
    engine::Object::Destroy(target);
    loop.Step();

    MainThreadDispatcher::AddTask([] { throw std::runtime_error("action failed"); });
    MainThreadDispatcher::AddTask([this] {
        journal.push_back("first");
        // An action added while the queue is being run waits for the next update, so "nested"
        // appears only after the second step.
        MainThreadDispatcher::AddTask([this] { journal.push_back("nested"); });
    });
    MainThreadDispatcher::AddTask(targetId, [this] { journal.push_back("dead target"); });
    MainThreadDispatcher::AddTask(dispatcher->Identity(), [this] { journal.push_back("live target"); });
    engine::LogCapture log;
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("first", "live target"));
    // The one error is the thrown exception; the action for the dead target is dropped without an
    // error line.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("first", "live target", "nested"));
}

TEST_F(DelayedCallTest, DestroyedDispatcherDropsPendingActions) {
    auto* node = engine::Node::Create("host");
    // Disabled, so that the action is still pending when the node is destroyed.
    node->AddComponent<MainThreadDispatcher>()->SetEnabled(false);
    MainThreadDispatcher::AddTask([this] { journal.push_back("dropped"); });
    engine::Object::Destroy(node);
    loop.Step();
    EXPECT_EQ(MainThreadDispatcher::PendingCount(), 0u);
    ASSERT_NE(MainThreadDispatcher::Instance(), nullptr) << "Instance makes a new dispatcher";
    EXPECT_NE(loop.Scenes().FindNode("Dispatcher"), nullptr);
    // Gives the new dispatcher an update, which shows that it did not take over the old one's
    // action.
    loop.Step();
    EXPECT_TRUE(journal.empty());
}

struct Counted {
    Counted() { ++made; }
    // Atomic because a faulty singleton could run the constructor on several threads at once.
    static inline std::atomic<int> made{0};
};

TEST(SingletonTest, ConcurrentFirstCallsMakeOneInstance) {
    std::vector<std::thread> threads;
    // Sized up front, so each thread writes its own element and the vector never reallocates under
    // them.
    std::vector<Counted*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Singleton<Counted>::getInstance(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(Counted::made.load(), 1);
    for (Counted* instance : seen) EXPECT_EQ(instance, seen[0]);
}

}  // namespace
}  // namespace game
