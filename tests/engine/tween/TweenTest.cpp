/*
 * Exercises single tweens from creation to end: timing, delay, loops, time scale, pausing and
 * killing, bulk operations by target, and the effects that return to their start. A test creates
 * nodes, starts tweens on the current frame loop, steps a known number of frames and compares the
 * result with the value due at that time. At 60 frames a second 0.1 s is 6 frames, which is where
 * most frame counts come from. Callbacks made by Note record name and frame in the shared journal,
 * so silence and exact timing can both be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

using engine::Ease;
using engine::LogCapture;
using engine::LoopType;
using engine::Node;
using engine::Tween;
using tweentest::ExpectNear;

namespace {

// Google Test names the suite after the fixture class, so an empty subclass is enough. The
// anonymous namespace keeps it apart from other files' fixtures, and the base must be written with
// its namespace because the two share a name.
class TweenTest : public tweentest::TweenTest {};

}  // namespace

TEST_F(TweenTest, MoveReachesItsTargetOnTheLastFrameAndEnds) {
    Node* node = Node::Create("n");
    Tween tween = Tween::Move(node, {6, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete(Note("complete"));
    Steps(15);
    ExpectNear(node->Position(), {3, 0, 0}, 1e-3f);
    EXPECT_TRUE(tween.IsPlaying());
    Steps(14);
    // On frame 29 of 30 nothing may have completed yet; the next step must both land on the target
    // and report.
    EXPECT_TRUE(journal.empty());
    Steps(1);
    ExpectNear(node->Position(), {6, 0, 0});
    EXPECT_EQ(journal, std::vector<std::string>{"complete@30"});
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
    Steps(5);
    // The extra frames show that the completion is reported once and not again after the tween has
    // ended.
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TweenTest, TransformKindsChangeWhatTheyName) {
    Node* parent = Node::Create("parent");
    parent->SetPosition({10, 0, 0});
    Node* child = Node::Create("child", parent);
    child->SetLocalPosition({1, 2, 3});
    Tween::LocalMove(child, {0, 0, 5}, 0.1f);
    Node* sideways = Node::Create("x", parent);
    sideways->SetLocalPosition({4, 7, 0});
    Tween::LocalMoveX(sideways, 0.0f, 0.1f);
    Node* turned = Node::Create("turned");
    Tween::Rotate(turned, {0, 90, 0}, 0.1f).SetEase(Ease::Linear);
    Node* grown = Node::Create("grown");
    Tween::Scale(grown, 3.0f, 0.1f);
    Steps(3);
    // Half way through the turn: 45 degrees of yaw.
    ExpectNear(turned->Forward(), {std::sqrt(0.5f), 0, std::sqrt(0.5f)}, 1e-3f);
    Steps(3);
    ExpectNear(child->LocalPosition(), {0, 0, 5});
    // The tween wrote the local position, so the world position is the parent's offset of 10 plus
    // the local (0, 0, 5).
    ExpectNear(child->Position(), {10, 0, 5});
    ExpectNear(sideways->LocalPosition(), {0, 7, 0});  // y untouched
    ExpectNear(turned->Forward(), {1, 0, 0});
    ExpectNear(grown->LocalScale(), {3, 3, 3});
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValueIsReadThen) {
    Node* node = Node::Create("n");
    Tween tween =
        Tween::LocalMove(node, {0, 10, 0}, 0.1f).SetDelay(0.1f).SetEase(Ease::Linear).OnStart(Note("start"));
    // The delay is 6 frames, so after 5 the tween has not started or read its start value, and the
    // node can still be moved.
    Steps(5);
    EXPECT_FALSE(tween.IsStarted());
    node->SetLocalPosition({0, 4, 0});  // moved during the delay
    Steps(1);
    EXPECT_EQ(journal, std::vector<std::string>{"start@6"});
    // 3 of the 6 frames after the start: 4 + 0.5 * (10 - 4) = 7. Had the start value been read at
    // creation, the result would be 5.
    Steps(3);
    ExpectNear(node->LocalPosition(), {0, 7, 0}, 1e-3f);  // half way from 4 to 10
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        float inSecondLoop;  // a third of the way into the second loop
    };
    // 2 of 6 frames into the second loop is a third of the way: a restart stands at 10/3, while a
    // yoyo has come back by as much from 10. With three loops both kinds end at 10, as the yoyo's
    // last loop runs forward again.
    for (Case c : {Case{LoopType::Restart, 10.0f / 3.0f}, Case{LoopType::Yoyo, 10.0f - 10.0f / 3.0f}}) {
        Node* node = Node::Create("n");
        int steps = 0;
        int completes = 0;
        Tween::LocalMoveX(node, 10.0f, 0.1f)
            .SetEase(Ease::Linear)
            .SetLoops(3, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completes; });
        Steps(6);
        EXPECT_EQ(steps, 1);
        Steps(2);  // 0.0333 into the second loop
        EXPECT_NEAR(node->LocalPosition().x, c.inSecondLoop, 1e-3f);
        Steps(10);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completes, 1);
        EXPECT_NEAR(node->LocalPosition().x, 10.0f, 1e-4f) << static_cast<int>(c.type);
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    Node* node = Node::Create("n");
    int steps = 0;
    Tween tween =
        Tween::LocalMoveX(node, 1.0f, 0.05f).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
    Steps(60);
    // Each loop is 3 frames long, so 60 frames finish 20 of them.
    EXPECT_EQ(steps, 20);
    EXPECT_TRUE(tween.IsPlaying());
    tween.Complete();  // finishes the current loop
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, UnscaledTweenRunsAtTimeScaleZeroAndScaledOneWaits) {
    Node* scaled = Node::Create("scaled");
    Node* unscaled = Node::Create("unscaled");
    Tween::LocalMoveX(scaled, 1.0f, 0.1f);
    Tween::LocalMoveX(unscaled, 1.0f, 0.1f).SetIgnoreTimeScale().OnComplete(Note("unscaled"));
    loop.SetTimeScale(0.0f);
    Steps(6);
    EXPECT_FLOAT_EQ(scaled->LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(unscaled->LocalPosition().x, 1.0f);
    EXPECT_EQ(journal, std::vector<std::string>{"unscaled@6"});
    loop.SetTimeScale(0.5f);
    // At half speed the scaled tween needs 12 frames for its 0.1 s. It lands exactly on its target
    // only if the frames at scale 0 left it at its start.
    Steps(12);
    EXPECT_FLOAT_EQ(scaled->LocalPosition().x, 1.0f);
}

TEST_F(TweenTest, KillPauseRestartAndComplete) {
    Node* node = Node::Create("n");
    Tween killed = Tween::LocalMoveX(node, 5.0f, 0.1f).OnUpdate(Note("update")).OnComplete(Note("complete"));
    // Killed before its first frame, so the node is never written and stays at 0.
    killed.Kill();
    Steps(10);
    EXPECT_TRUE(journal.empty());  // a killed tween fires nothing
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 0.0f);

    Tween finished = Tween::LocalMoveX(node, 5.0f, 1.0f).OnComplete(Note("complete"));
    finished.Kill(true);  // jumps to the end first
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 5.0f);
    // No frame has run since the ten above, so a completion fired from inside Kill carries number
    // 10.
    EXPECT_EQ(journal, std::vector<std::string>{"complete@10"});
    journal.clear();

    Tween paused = Tween::LocalMoveX(node, 0.0f, 0.1f).SetEase(Ease::Linear).SetAutoKill(false);
    Steps(3);
    paused.Pause();
    const float held = node->LocalPosition().x;
    // Half of the way from 5 down to 0. The start value comes from the node as the previous tween
    // left it.
    EXPECT_NEAR(held, 2.5f, 1e-3f);
    Steps(10);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, held);
    EXPECT_FALSE(paused.IsPlaying());
    paused.Play();
    // Time spent paused does not count: the 3 frames left over from before the pause are enough to
    // finish.
    Steps(3);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 0.0f);
    EXPECT_TRUE(paused.IsActive());  // auto-kill off: kept at its end
    paused.Restart();
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 5.0f);  // back at its start value
    Steps(6);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 0.0f);
}

TEST_F(TweenTest, ByTargetOperationsReachOnlyThatTargetsTweens) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    Tween::LocalMoveX(a, 1.0f, 1.0f);
    Tween::Scale(a, 2.0f, 1.0f);
    Tween other = Tween::LocalMoveX(b, 1.0f, 1.0f);
    // These calls return how many tweens they reached: the move and the scale on a, but not the
    // one on b.
    EXPECT_EQ(Tween::PauseTarget(a), 2);
    Steps(6);
    EXPECT_FLOAT_EQ(a->LocalPosition().x, 0.0f);
    EXPECT_GT(b->LocalPosition().x, 0.0f);
    EXPECT_EQ(Tween::PlayTarget(a), 2);
    EXPECT_EQ(Tween::CompleteTarget(a), 2);
    ExpectNear(a->LocalScale(), {2, 2, 2});
    EXPECT_FLOAT_EQ(a->LocalPosition().x, 1.0f);
    // Completing ended both tweens, so there is nothing left on a to kill.
    EXPECT_EQ(Tween::KillTarget(a), 0);
    EXPECT_EQ(Tween::KillTarget(b), 1);
    EXPECT_FALSE(other.IsActive());
}

TEST_F(TweenTest, DestroyedNodeEndsItsTweensQuietly) {
    Node* node = Node::Create("n");
    Tween tween = Tween::LocalMoveX(node, 1.0f, 0.5f).OnUpdate(Note("update")).OnComplete(Note("complete"));
    Steps(2);
    journal.clear();
    engine::Object::Destroy(node);
    Steps(1);  // destroyed at the end of this frame
    // Cleared a second time because the frame in which the node is destroyed may still write an
    // update. Silence is required from the next frame on.
    journal.clear();
    Steps(40);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(tween.IsActive());
    tween.Complete();  // harmless on an ended tween
    EXPECT_TRUE(journal.empty());
}

TEST_F(TweenTest, ValueTweensWriteThroughTheirSetterAndEndWithTheirLink) {
    Node* owner = Node::Create("owner");
    float volume = 1.0f;
    glm::vec4 colour(1, 1, 1, 1);
    Tween::To([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 0.1f).SetEase(Ease::Linear);
    Tween::To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(1, 0, 0, 0), 0.1f)
        .SetEase(Ease::Linear)
        .SetLink(owner);
    Steps(3);
    EXPECT_NEAR(volume, 0.5f, 1e-3f);
    EXPECT_NEAR(colour.a, 0.5f, 1e-3f);
    engine::Object::Destroy(owner);
    // The link's node is destroyed at the end of the first of these frames. At most 4 of 6 frames
    // have then faded the colour, leaving alpha at 1 - 4/6, about 0.33 and above the limit of 0.3;
    // a fifth frame would bring it to about 0.17.
    Steps(3);
    EXPECT_FLOAT_EQ(volume, 0.0f);
    EXPECT_GT(colour.a, 0.3f);  // its link went: not written since
}

TEST_F(TweenTest, CurveEaseAndTimeScale) {
    Node* node = Node::Create("n");
    // A curve that overshoots to 2 half way and comes back.
    Tween::LocalMoveX(node, 1.0f, 0.2f).SetEase(engine::AnimationCurve({{0, 0}, {0.5f, 2}, {1, 1}}));
    Node* fast = Node::Create("fast");
    Tween::LocalMoveX(fast, 1.0f, 0.2f).SetTimeScale(2.0f).OnComplete(Note("fast"));
    // 6 of 12 frames put the curve at time 0.5, its peak of 2, so x is twice the target. The other
    // tween runs at double speed and finishes its 0.2 s in the same 6 frames.
    Steps(6);
    EXPECT_NEAR(node->LocalPosition().x, 2.0f, 1e-3f);
    EXPECT_EQ(journal, std::vector<std::string>{"fast@6"});
}

TEST_F(TweenTest, BadNumbersAreClampedWithAWarning) {
    Node* node = Node::Create("n");
    LogCapture log;
    Tween::LocalMoveX(node, 3.0f, -1.0f).OnComplete(Note("negative"));
    Tween::LocalMoveX(node, 3.0f, NAN).SetDelay(NAN).OnComplete(Note("nan"));
    Node* stopped = Node::Create("stopped");
    Tween::LocalMoveX(stopped, 3.0f, 1.0f).SetTimeScale(-2.0f);
    // One warning for each bad number: the negative duration, the NAN duration, the NAN delay and
    // the negative time scale.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4);
    EXPECT_TRUE(log.Contains("Tween duration -1 is not a non-negative number; 0 is used"));
    // Even with a duration of 0 the work waits for a frame: both completions carry number 1.
    Steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"negative@1", "nan@1"}));  // no time: done at once
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 3.0f);
    Steps(5);
    EXPECT_FLOAT_EQ(stopped->LocalPosition().x, 0.0f);  // time scale 0: stands still
    // Refusal gives back an inactive handle and logs an error, so the caller can go on using the
    // handle without checking for null first.
    EXPECT_FALSE(Tween::Move(nullptr, {}, 1.0f).IsActive());
    EXPECT_TRUE(log.Contains("Tween of a null node refused", engine::LogLevel::Error));
}

TEST_F(TweenTest, CallbacksMayThrowKillOrReplaceThemselves) {
    Node* node = Node::Create("n");
    LogCapture log;
    int updates = 0;
    // An exception from a callback is caught and logged, and the tween goes on: the count reaches
    // 6, one for each frame of its 0.1 s.
    Tween::LocalMoveX(node, 1.0f, 0.1f).OnUpdate([&] {
        ++updates;
        throw std::runtime_error("boom");
    });
    Tween self;
    // The callback replaces itself while it is running and still uses its capture afterwards to
    // kill the tween. The replacement never gets a turn, so "replaced" must not appear in the
    // journal.
    self = Tween::Scale(node, 2.0f, 0.1f).OnUpdate([&] {
        self.OnUpdate(Note("replaced"));  // replaces the running callback
        self.Kill();
    });
    Tween chained = Tween::LocalMoveX(node, 1.0f, 0.05f).OnComplete([&] {
        Tween::Scale(node, 0.5f, 0.05f).OnComplete(Note("second"));  // a tween made by a callback
    });
    Steps(12);
    EXPECT_EQ(updates, 6);
    EXPECT_TRUE(log.Contains("Tween callback failed: boom", engine::LogLevel::Error));
    EXPECT_FALSE(self.IsActive());
    // The first tween ends on frame 3 and starts the second, whose own 3 frames begin with the
    // next one: 3 + 3 = 6.
    EXPECT_EQ(journal, std::vector<std::string>{"second@6"});
    ExpectNear(node->LocalScale(), {0.5f, 0.5f, 0.5f});
    (void)chained;
}

TEST_F(TweenTest, PunchSwellsAndSettlesWhereItBegan) {
    Node* node = Node::Create("n");
    // One swing: up to 1.2 half way, back to 1 at the end.
    Tween::PunchScale(node, glm::vec3(0.2f), 0.2f, 1);
    Steps(6);
    ExpectNear(node->LocalScale(), glm::vec3(1.2f), 1e-3f);
    Steps(6);
    ExpectNear(node->LocalScale(), glm::vec3(1.0f));

    Node* jolted = Node::Create("jolted");
    jolted->SetLocalPosition({1, 1, 1});
    float furthest = 0.0f;
    // The peak falls between fixed checkpoints, so it is tracked on each update. The swing must
    // not exceed the punch of 2, yet must pass 1.5 to count as a real jolt.
    Tween::PunchPosition(jolted, {0, 2, 0}, 0.5f, 6, 0.5f).OnUpdate([&] {
        furthest = std::max(furthest, std::abs(jolted->LocalPosition().y - 1.0f));
    });
    Steps(30);
    EXPECT_LE(furthest, 2.0f + 1e-4f);
    EXPECT_GT(furthest, 1.5f);
    ExpectNear(jolted->LocalPosition(), {1, 1, 1});
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
    Node* node = Node::Create("n");
    node->SetLocalPosition({5, 0, 0});
    bool moved = false;
    bool within = true;
    // The strength bounds each axis by itself, and an axis of strength 0 must not move at all.
    // Both flags gather over the whole run, so a single frame out of bounds fails the test.
    Tween::ShakePosition(node, 0.5f, {1, 2, 0}, 10).OnUpdate([&] {
        glm::vec3 offset = node->LocalPosition() - glm::vec3(5, 0, 0);
        moved = moved || glm::length(offset) > 0.1f;
        within = within && std::abs(offset.x) <= 1.0f && std::abs(offset.y) <= 2.0f && offset.z == 0.0f;
    });
    Steps(30);
    // Without this check a shake that did nothing would pass the bounds and end in the right
    // place.
    EXPECT_TRUE(moved);
    EXPECT_TRUE(within);
    ExpectNear(node->LocalPosition(), {5, 0, 0});

    Node* turned = Node::Create("turned");
    Tween::ShakeRotation(turned, 0.2f, {0, 0, 10});
    Steps(12);
    // A new node starts unrotated, so an angle of 0 from the identity means the shake has settled
    // where it began.
    EXPECT_NEAR(engine::Quat::Angle(turned->LocalRotation(), engine::Quat::Identity()), 0.0f, 1e-3f);
}

TEST_F(TweenTest, EachFrameLoopRunsItsOwnTweensAndHandlesDoNotCross) {
    Tween first = Tween::LocalMoveX(Node::Create("a"), 1.0f, 1.0f);
    {
        engine::FrameLoop other;
        other.MakeCurrent();
        Node* node = Node::Create("b");
        Tween mine = Tween::LocalMoveX(node, 1.0f, 1.0f);
        // Run while the other loop is current, where a handle that matched by slot alone could hit
        // the wrong tween. The kill must affect neither this loop's tween nor the one it was made
        // for.
        first.Kill();  // a handle of the first loop's tween: nothing here
        EXPECT_TRUE(mine.IsActive());
        EXPECT_EQ(Tween::ActiveCount(), 1);
        other.Step();
        EXPECT_GT(node->LocalPosition().x, 0.0f);
    }
    // The inner loop is gone at the end of its block, so the fixture's loop has to be made current
    // again before tweens are queried.
    loop.MakeCurrent();
    EXPECT_TRUE(first.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 1);
}
