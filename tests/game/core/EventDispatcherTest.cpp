/*
 * Checks an event bus that maps names to ordered lists of typed listeners. Most tests use an
 * EventController of their own and record calls in a journal, so the order of calls can be
 * compared as well as their number. A listener is identified by a token or by its owner and member
 * function, and the same key is needed to remove it. Adding, removing and triggering must agree
 * with the signature of the listeners in the list. The last two tests go through the static
 * EventDispatcher, whose controller is shared, so they leave no listener behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "game/core/EventDispatcher.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// A listener that records what it received into a shared journal.
struct Recorder {
    std::string label;
    std::vector<std::string>* journal;
    void OnEvent() { journal->push_back(label); }
    void OnInt(int value) { journal->push_back(label + std::to_string(value)); }
};

class EventControllerTest : public ::testing::Test {
protected:
    EventController bus;
    std::vector<std::string> journal;
    // Lambdas cannot be compared with each other, so a token serves as the identity by which one
    // is found again for removal.
    EventToken a, b, c;

    void AddNamed(const EventToken& token, const std::string& label) {
        bus.AddEventListener("E", EventListener<>::Make(token, [this, label] { journal.push_back(label); }));
    }
};

TEST_F(EventControllerTest, TriggerOfUnknownOrEmptiedNameDoesNothingAndCreatesNoEntry) {
    bus.TriggerEvent("Never");
    EXPECT_FALSE(bus.ContainsEvent("Never"));

    AddNamed(a, "a");
    bus.RemoveEventListener<>("E", ListenerKey::Of(a));
    // An entry with no listeners accepts a trigger just as an unknown name does.
    bus.TriggerEvent("E");
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(bus.ContainsEvent("E")) << "the entry stays, empty, until Cleanup";

    bus.RemoveEventListener<int>("Unknown", ListenerKey::Of(a));
    EXPECT_TRUE(bus.ContainsEvent("Unknown")) << "removing from an unknown name makes its entry";
}

TEST_F(EventControllerTest, FirstListenerFixesTheSignatureUntilTheListIsEmpty) {
    bus.AddEventListener("EventUpdateHP", EventListener<int>::Make(a, [](int) {}));
    try {
        // The list already holds a Callback<int>, so this add must throw; FAIL is reached only if
        // it does not.
        bus.AddEventListener("EventUpdateHP", EventListener<int, int>::Make(b, [](int, int) {}));
        FAIL() << "no exception";
    } catch (const EventException& e) {
        EXPECT_STREQ(
            e.what(),
            "Attempting to add listener with inconsistent signature for event type EventUpdateHP. Current "
            "listeners have type Callback<int> and listener being added has type Callback<int, int>");
    }
    // The key matches but the signature does not. The signature alone is enough to refuse the
    // removal.
    EXPECT_THROW(bus.RemoveEventListener<bool>("EventUpdateHP", ListenerKey::Of(a)), EventException);
    EXPECT_EQ(bus.ListenerCount("EventUpdateHP"), 1u) << "a refused add or remove leaves the list as it was";

    // With the last listener gone the list has no signature any more, so the two-argument listener
    // refused above is now accepted.
    bus.RemoveEventListener<int>("EventUpdateHP", ListenerKey::Of(a));
    EXPECT_NO_THROW(bus.AddEventListener("EventUpdateHP", EventListener<int, int>::Make(b, [](int, int) {})));
}

TEST_F(EventControllerTest, TriggerWithOtherArgumentsThrowsAndRunsNoListener) {
    int runs = 0;
    bus.AddEventListener("EventOpenDoor", EventListener<int>::Make(a, [&](int) { ++runs; }));
    try {
        bus.TriggerEvent("EventOpenDoor");
        FAIL() << "no exception";
    } catch (const EventException& e) {
        EXPECT_STREQ(e.what(), "Triggering event 'EventOpenDoor' but listeners have a different signature.");
    }
    // Argument types must match exactly: a float is not converted to the int that the listener
    // takes.
    EXPECT_THROW(bus.TriggerEvent<float>("EventOpenDoor", 1.0f), EventException);
    EXPECT_EQ(runs, 0);
    bus.TriggerEvent<int>("EventOpenDoor", 3);
    EXPECT_EQ(runs, 1) << "a failed trigger leaves nothing behind";
}

TEST_F(EventControllerTest, ThrowingListenerIsLoggedAndTheOthersStillRun) {
    AddNamed(a, "A");
    bus.AddEventListener("E", EventListener<>::Make(b, [] { throw std::runtime_error("boom"); }));
    AddNamed(c, "C");
    engine::LogCapture log;
    bus.TriggerEvent("E");
    EXPECT_THAT(journal, ElementsAre("A", "C"));
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // Without event arguments the error line ends with the exception's message. The next test
    // shows the other two layouts.
    EXPECT_THAT(log.Lines()[0].text, ::testing::EndsWith("|boom")) << "trace, then '|' and the message";
}

TEST_F(EventControllerTest, FailureLinesFollowTheArgumentCount) {
    bus.AddEventListener("One", EventListener<int>::Make(a, [](int) { throw std::runtime_error("bad hp"); }));
    bus.AddEventListener("Two",
                         EventListener<int, bool>::Make(a, [](int, bool) { throw std::logic_error("bad"); }));
    engine::LogCapture log;
    bus.TriggerEvent<int>("One", 42);
    bus.TriggerEvent<int, bool>("Two", 1, true);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // With one argument the line starts with the event name, the argument's value and the
    // exception type.
    EXPECT_THAT(lines[0].text, ::testing::StartsWith("Event:One, 42 ==> runtime_error: bad hp"));
    // With two arguments the line starts with the bare message and names neither the event nor the
    // values.
    EXPECT_THAT(lines[1].text, ::testing::StartsWith("bad\n"));
}

TEST_F(EventControllerTest, ListenerRemovingItselfDoesNotMakeTheNextOneMissTheTrigger) {
    bus.AddEventListener("E", EventListener<>::Make(a, [this] {
                             journal.push_back("A");
                             // Removing A moves B into A's place while the trigger is still going
                             // through the list. A loop that simply went on to the next index
                             // would then skip B and run C.
                             bus.RemoveEventListener<>("E", ListenerKey::Of(a));
                         }));
    AddNamed(b, "B");
    AddNamed(c, "C");
    bus.TriggerEvent("E");
    EXPECT_THAT(journal, ElementsAre("A", "B", "C"));
    journal.clear();
    bus.TriggerEvent("E");
    // The second trigger shows that the removal lasted: A is gone, and B and C keep their order.
    EXPECT_THAT(journal, ElementsAre("B", "C"));
    EXPECT_EQ(bus.ListenerCount("E"), 2u);
}

TEST_F(EventControllerTest, ChangesDuringATriggerTakeEffectAtOnce) {
    EventToken late;
    // A changes the list [A, B, C] to [A, B] and then to [A, B, late]. The trigger works on the
    // live list, not on a copy taken at its start, so C is skipped and late is reached.
    bus.AddEventListener("E", EventListener<>::Make(a, [this, &late] {
                             journal.push_back("A");
                             bus.RemoveEventListener<>("E", ListenerKey::Of(c));  // a later one: does not run
                             AddNamed(late, "late");  // appended: runs in this trigger
                         }));
    AddNamed(b, "B");
    AddNamed(c, "C");
    bus.TriggerEvent("E");
    EXPECT_THAT(journal, ElementsAre("A", "B", "late"));
}

TEST_F(EventControllerTest, SameListenerTwiceRunsTwiceAndOneRemovalLeavesOne) {
    Recorder r{"r", &journal};
    bus.AddEventListener("E", EventListener<int>::Bind(&r, &Recorder::OnInt));
    bus.AddEventListener("E", EventListener<int>::Bind(&r, &Recorder::OnInt));
    bus.TriggerEvent<int>("E", 1);
    // Both entries have the same key, and one removal takes out a single one. Trigger 1 therefore
    // writes "r1" twice and trigger 2 writes "r2" once.
    bus.RemoveEventListener<int>("E", ListenerKey::Of(&r, &Recorder::OnInt));
    bus.TriggerEvent<int>("E", 2);
    EXPECT_THAT(journal, ElementsAre("r1", "r1", "r2"));
}

TEST_F(EventControllerTest, MembersOfOneOwnerAreDifferentListeners) {
    Recorder r{"r", &journal};
    bus.AddEventListener("E", EventListener<>::Bind(&r, &Recorder::OnEvent));
    // The template arguments give the list's signature, here none, so the call does not throw even
    // though OnInt takes an int. The key is simply not found.
    bus.RemoveEventListener<>("E", ListenerKey::Of(&r, &Recorder::OnInt));  // another member: no match
    Recorder other{"o", &journal};
    bus.RemoveEventListener<>("E", ListenerKey::Of(&other, &Recorder::OnEvent));  // another owner: no match
    bus.TriggerEvent("E");
    EXPECT_THAT(journal, ElementsAre("r"));
}

TEST_F(EventControllerTest, CleanupKeepsOnlyPermanentEvents) {
    AddNamed(a, "E");
    bus.AddEventListener("EventOnExitBattle",
                         EventListener<>::Make(b, [this] { journal.push_back("exit"); }));
    bus.MarkAsPermanent("EventOnExitBattle");
    bus.Cleanup();
    // Cleanup removes the entry itself, whereas removing the last listener leaves an empty one.
    EXPECT_FALSE(bus.ContainsEvent("E"));
    bus.TriggerEvent("EventOnExitBattle");
    EXPECT_THAT(journal, ElementsAre("exit"));
}

class Listener : public engine::ComponentOf<Listener> {
public:
    void OnHp(int hp) { last = hp; }
    int last = 0;
};

TEST(EventDispatcherTest, ListenerOwnedByAComponentLeavesWhenItIsDestroyed) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    auto* node = engine::Node::Create("listener");
    auto* listener = node->AddComponent<Listener>();
    int seen = 0;
    EventToken token;
    // The listening component is the owner here, and the signature comes from its member function.
    // The lambda on the next line needs <int> spelled out and the node passed as owner.
    EventDispatcher::AddEventListener("EventUpdateArmor", listener, &Listener::OnHp);
    EventDispatcher::AddEventListener<int>("EventUpdateArmor", token, *node, [&](int) { ++seen; });
    EventDispatcher::TriggerEvent("EventUpdateArmor", 7);
    EXPECT_EQ(listener->last, 7);
    EXPECT_EQ(seen, 1);

    engine::Object::Destroy(node);
    // Destroy alone is not relied on; the step lets the destruction finish before the next
    // trigger.
    loop.Step();
    EventDispatcher::TriggerEvent("EventUpdateArmor", 8);  // would reach freed memory if it stayed
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(EventDispatcher::Controller().ListenerCount("EventUpdateArmor"), 0u);
    EventDispatcher::AddEventListener<bool>("EventUpdateArmor", token, [](bool) {});  // any signature again
    // The controller outlives this test, so a listener left here would fix the signature for
    // whoever uses the name next.
    EventDispatcher::RemoveEventListener<bool>("EventUpdateArmor", token);
}

TEST(EventDispatcherTest, StringLiteralsReachStringListeners) {
    std::string tip;
    EventToken token;
    EventDispatcher::AddEventListener<std::string>("EventOnShowTipMessage", token,
                                                   [&](const std::string& text) { tip = text; });
    // The literal is a const char array, yet it reaches a listener for std::string. It has to be
    // turned into a string first, as signatures must match exactly.
    EventDispatcher::TriggerEvent("EventOnShowTipMessage", "Reloading");
    // The lambda refers to the local tip, so it must leave the shared controller before this
    // function returns.
    EventDispatcher::RemoveEventListener<std::string>("EventOnShowTipMessage", token);
    EXPECT_EQ(tip, "Reloading");
}

}  // namespace
}  // namespace game
