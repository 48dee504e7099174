/*
 * Checks how a sequence lays tweens, pauses and callbacks on one timeline and plays them as a
 * unit. The tests build the timeline first, since it is closed to additions once it has begun,
 * then step the fixture's loop and compare node transforms and the journal with the frame each
 * entry should fall on. Looping, killing, destroyed targets and links are covered too, along with
 * who controls a tween after it has been appended.
 */
#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/tween/Sequence.h"

using engine::Ease;
using engine::LoopType;
using engine::Node;
using engine::Sequence;
using engine::Tween;
using tweentest::ExpectNear;

namespace {

class SequenceTest : public tweentest::TweenTest {};

}  // namespace

TEST_F(SequenceTest, IntervalsAndCallbacksFireOnTheirFrame) {
    Node* node = Node::Create("n");
    Sequence sequence = Sequence::Create();
    sequence.AppendCallback(Note("begin"))
        .Append(Tween::LocalMoveX(node, 2.0f, 0.1f).SetEase(Ease::Linear).OnComplete(Note("moved")))
        .AppendInterval(0.2f)
        .AppendCallback(Note("after interval"))
        .InsertCallback(0.05f, Note("inserted"));
    sequence.OnComplete(Note("sequence"));
    // The tween's 0.1 plus the interval's 0.2. Callbacks take no time, and the one inserted at
    // 0.05 lies inside the existing span.
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.3f);
    Steps(3);
    EXPECT_NEAR(node->LocalPosition().x, 1.0f, 1e-3f);
    Steps(17);
    // Entries come out by their time and not by the order of building: 0.05 s is frame 3, 0.1 s is
    // frame 6 and 0.3 s is frame 18. A callback at the very end still comes before the sequence's
    // own completion.
    EXPECT_EQ(journal, (std::vector<std::string>{"begin@1", "inserted@3", "moved@6", "after interval@18",
                                                 "sequence@18"}));
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, AppendChainsJoinRunsAlongsideInsertPlacesAtATime) {
    Node* node = Node::Create("n");
    Sequence sequence = Sequence::Create();
    sequence.Append(Tween::LocalMove(node, {1, 0, 0}, 0.1f).SetEase(Ease::Linear))
        .Append(
            Tween::LocalMove(node, {1, 1, 0}, 0.1f).SetEase(Ease::Linear))  // starts where the first ended
        .Join(Tween::Scale(node, 2.0f, 0.1f).SetEase(Ease::Linear))
        .Insert(0.0f, Tween::LocalRotate(node, {0, 0, 90}, 0.05f));
    // 9 frames are 0.15 s, so the second move and the scale joined to it are both half way: y =
    // 0.5, scale 1.5.
    Steps(9);
    ExpectNear(node->LocalPosition(), {1, 0.5f, 0}, 1e-3f);
    ExpectNear(node->LocalScale(), {1.5f, 1.5f, 1.5f}, 1e-3f);
    Steps(3);
    ExpectNear(node->LocalPosition(), {1, 1, 0});
    ExpectNear(node->LocalScale(), {2, 2, 2});
    // The inserted turn ended on frame 3 and its result holds: 90 degrees about z takes the right
    // axis from +x to +y.
    ExpectNear(node->Right(), {0, 1, 0});
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(SequenceTest, LoopsReplayTheTimelineAndKillFiresNothing) {
    Node* node = Node::Create("n");
    int calls = 0;
    Sequence sequence = Sequence::Create();
    sequence.Append(Tween::LocalMoveX(node, 3.0f, 0.05f).SetEase(Ease::Linear)).AppendCallback([&] {
        ++calls;
    });
    sequence.SetLoops(3, LoopType::Restart);
    // One loop lasts 3 frames and covers 3 units, so frame 4 stands at x = 1.
    Steps(4);  // second loop, one frame in: back near the start
    EXPECT_NEAR(node->LocalPosition().x, 1.0f, 1e-3f);
    Steps(5);
    // After 9 frames all three loops are done, and the callback at the end of the timeline has
    // fired once in each.
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 3.0f);

    Node* other = Node::Create("other");
    Sequence killed = Sequence::Create();
    killed.Append(Tween::LocalMoveX(other, 3.0f, 0.05f).OnComplete(Note("inner")))
        .AppendCallback(Note("callback"));
    killed.OnComplete(Note("outer"));
    Steps(1);
    // Killed one frame into a three-frame timeline: the inner completion, the callback and the
    // outer completion must all stay silent during the frames that follow.
    killed.Kill();
    Steps(10);
    EXPECT_TRUE(journal.empty());
    EXPECT_LT(other->LocalPosition().x, 3.0f);
}

TEST_F(SequenceTest, YoyoSequenceGoesBack) {
    Node* node = Node::Create("n");
    Sequence sequence = Sequence::Create();
    sequence.Append(Tween::LocalMoveX(node, 4.0f, 0.1f).SetEase(Ease::Linear))
        .Append(Tween::LocalMoveY(node, 4.0f, 0.1f).SetEase(Ease::Linear));
    sequence.SetLoops(2, LoopType::Yoyo);
    // One pass is 12 frames, so frame 15 is 3 frames into the way back. The timeline runs in
    // reverse, undoing the y move before the x move.
    Steps(15);  // a quarter back: y half way down, x still at the end
    ExpectNear(node->LocalPosition(), {4, 2, 0}, 1e-3f);
    Steps(9);
    ExpectNear(node->LocalPosition(), {0, 0, 0});
}

TEST_F(SequenceTest, InnerTweenOfADestroyedNodeIsSkippedAndTheRestGoesOn) {
    Node* doomed = Node::Create("doomed");
    Node* kept = Node::Create("kept");
    Sequence sequence = Sequence::Create();
    sequence.Append(Tween::LocalMoveX(doomed, 1.0f, 0.1f).OnComplete(Note("doomed")))
        .Join(Tween::LocalMoveX(kept, 1.0f, 0.1f))
        .AppendCallback(Note("end"));
    Steps(2);
    engine::Object::Destroy(doomed);
    Steps(10);
    // The destroyed node's tween keeps its place in the timeline: the end callback still falls on
    // frame 6, while the tween's own completion is not reported.
    EXPECT_EQ(journal, std::vector<std::string>{"end@6"});
    EXPECT_FLOAT_EQ(kept->LocalPosition().x, 1.0f);

    // A sequence linked to a node ends with it, callbacks and all.
    Node* owner = Node::Create("owner");
    Sequence linked = Sequence::Create();
    linked.AppendInterval(0.1f).AppendCallback(Note("linked"));
    linked.SetLink(owner);
    engine::Object::Destroy(owner);
    Steps(10);
    // Still the single entry from the first half of the test, so the linked callback never ran.
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_FALSE(linked.IsActive());
}

TEST_F(SequenceTest, BuildingIsRefusedOnceBegunAndInnerTweensAreNotControlledAlone) {
    Node* node = Node::Create("n");
    engine::LogCapture log;
    Tween inner = Tween::LocalMoveX(node, 1.0f, 0.1f);
    Sequence sequence = Sequence::Create();
    sequence.Append(inner);
    // The sequence owns the timing of its inner tweens, so a kill through the inner handle is
    // refused with a log message and changes nothing.
    inner.Kill();
    EXPECT_TRUE(log.Contains("a tween inside a sequence is controlled through its sequence"));
    EXPECT_TRUE(inner.IsActive());
    Steps(1);
    sequence.AppendInterval(1.0f);
    EXPECT_TRUE(log.Contains("Sequence interval ignored: the sequence has already begun"));
    // The refused interval leaves the length at 0.1 and does not stretch it to 1.1.
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.1f);
    Sequence second = Sequence::Create();
    second.Append(inner);  // already in a sequence
    EXPECT_EQ(second.Duration(), 0.0f);
    // Killing the sequence does reach the inner tween, which ends with it.
    sequence.Kill();
    EXPECT_FALSE(inner.IsActive());
}
