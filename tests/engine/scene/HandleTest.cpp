/*
 * Checks that a handle names an object by index and generation, so it turns null when the object
 * dies and stays null after a newcomer takes the slot. The fixture's loop carries out the queued
 * destruction, so the tests call Destroy and then loop.Step() before they expect null. Get() and
 * the bool test report a dead object quietly, while member access through a dead or empty handle
 * asserts.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "SceneTestSupport.h"
#include "engine/core/Assert.h"
#include "engine/scene/Handle.h"

using engine::Handle;
using engine::Node;

namespace {

class Probe : public engine::ComponentOf<Probe> {
public:
    int hits = 0;
};

using HandleTest = scenetest::LoopTest;

}  // namespace

TEST_F(HandleTest, HandleIsAnIdCopiedAndMovedWithoutAllocation) {
    static_assert(sizeof(Handle<Node>) == 8, "index and generation, nothing else");
    static_assert(std::is_nothrow_move_constructible_v<Handle<Node>>);
    Node* node = Node::Create("n");
    Handle<Node> first(node);
    Handle<Node> copy = first;
    Handle<Node> moved = std::move(first);
    EXPECT_EQ(moved.Get(), node);
    EXPECT_EQ(copy.Get(), node);
    EXPECT_FALSE(first) << "a moved-from handle is empty";  // NOLINT(bugprone-use-after-move)
    first = std::move(copy);
    EXPECT_EQ(first.Get(), node);
    EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move)
}

// A destroyed object's slot is reused for the next objects; handles to the dead one must stay null.
TEST_F(HandleTest, StaleHandleStaysNullWhenItsSlotIsReused) {
    Node* node = Node::Create("victim");
    Handle<Node> stale(node);
    Handle<Probe> staleProbe(node->AddComponent<Probe>());
    engine::ObjectId oldId = stale.Id();
    engine::Object::Destroy(node);
    loop.Step();
    EXPECT_FALSE(stale);
    EXPECT_FALSE(staleProbe);

    std::vector<Node*> fresh;
    bool reused = false;
    // Nothing here fixes which slot a new node gets, so up to 64 are created until one lands on
    // the victim's index; without that reuse the checks below would prove nothing.
    for (int i = 0; i < 64 && !reused; ++i) {
        fresh.push_back(Node::Create("fresh"));
        reused = fresh.back()->Identity().index == oldId.index;
    }
    ASSERT_TRUE(reused) << "the freed slot is handed out again";
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_EQ(staleProbe.Get(), nullptr);
    // The index is the same, so the generation must differ; that keeps the stale handle from
    // resolving to the newcomer.
    EXPECT_NE(fresh.back()->Identity(), oldId);
    EXPECT_EQ(Handle<Node>(fresh.back()).Get(), fresh.back());
    EXPECT_TRUE(stale == Handle<Node>()) << "dead and empty handles compare equal";
}

TEST_F(HandleTest, MemberAccessThroughADeadHandleAsserts) {
    if (!ENGINE_ASSERTS_ENABLED) GTEST_SKIP() << "assertions are compiled out in this build";
    Node* node = Node::Create("gone");
    Handle<Probe> probe(node->AddComponent<Probe>());
    probe->hits = 1;
    engine::Object::Destroy(node);
    loop.Step();
    // The statement dies in a child process, so the test itself goes on to the empty handle.
    EXPECT_DEATH(probe->hits = 2,
                 "Assertion failed: member access through a handle whose object was destroyed");
    Handle<Node> empty;
    EXPECT_DEATH((void)(*empty).Name(), "Assertion failed");
}
