// Animators and clip players fed numbers from tables, tuning and other characters: nothing that is not
// finite is stored or reaches a bone, and no length or speed makes a frame run away.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"

using animtest::AnimTest;
using animtest::ExpectNear;
using animtest::MessageLog;
using engine::Animator;
using engine::AvatarIKGoal;
using engine::Node;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Base asks for the IK pass and Gun does not, so OnAnimatorIK runs once a step. Speed scales
// Idle's playback, which carries a bad value written to it into the state's time. Running, Ammo
// and Fire are there for the setters of the wrong type, and Hold's length of 10 for the endless
// cross-fade.
constexpr const char* kTwoLayers = R"({
  "parameters": [{"name": "Speed", "type": "Float", "default": 1}, {"name": "Running", "type": "Bool"},
                 {"name": "Ammo", "type": "Int"}, {"name": "Fire", "type": "Trigger"}],
  "layers": [{"name": "Base", "ikPass": true, "states": [{"name": "Idle", "loop": true, "speedParameter": "Speed"}]},
             {"name": "Gun", "weight": 0.5, "states": [{"name": "Hold", "length": 10}]}]})";

// Walks the tree depth first and stops at the first node whose position or rotation is not finite.
// It reads Position and Rotation rather than their local forms, so a bad value in a parent shows
// in its children too.
bool AllFinite(const Node* root) {
    if (!engine::IsFinite(root->Position()) || !engine::IsFinite(root->Rotation())) return false;
    for (int i = 0; i < root->ChildCount(); ++i) {
        if (!AllFinite(root->GetChild(i))) return false;
    }
    return true;
}

}  // namespace

TEST_F(AnimTest, SettersKeepTheirValueForNaNAndInfinityAndWarnOncePerField) {
    struct Case {
        const char* name;
        std::function<void(Animator&, float)> set;
        std::function<float(const Animator&)> get;
    };
    // Each setter is paired with the getter that reads the same field back. The three SetFloat
    // forms share the parameter Speed, so each case below starts from a fresh animator.
    const Case cases[] = {
        {"SetFloat by name", [](Animator& a, float v) { a.SetFloat("Speed", v); },
         [](const Animator& a) { return a.GetFloat("Speed"); }},
        {"SetFloat by hash", [](Animator& a, float v) { a.SetFloat(Animator::StringToHash("Speed"), v); },
         [](const Animator& a) { return a.GetFloat("Speed"); }},
        {"SetFloat damped", [](Animator& a, float v) { a.SetFloat("Speed", v, 0.1f, 1.0f / 60.0f); },
         [](const Animator& a) { return a.GetFloat("Speed"); }},
        {"SetSpeed", [](Animator& a, float v) { a.SetSpeed(v); },
         [](const Animator& a) { return a.Speed(); }},
        {"SetLayerWeight", [](Animator& a, float v) { a.SetLayerWeight(1, v); },
         [](const Animator& a) { return a.GetLayerWeight(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* animator = Animated(kTwoLayers);
        // The capture starts after the animator is built and ends with the case, so the count
        // below holds only what these setters and steps log.
        engine::LogCapture log;
        c.set(*animator, 0.75f);
        c.set(*animator, 0.75f);  // the damped setter reaches its target in two steps of a tenth of its time
        // Read back instead of assumed to be 0.75, because the damped setter moves by steps. It
        // must be above 0, or a setter that stored 0 for a bad number would pass as one that kept
        // its value.
        const float kept = c.get(*animator);
        EXPECT_GT(kept, 0.0f);
        for (float bad : {kNaN, kInf, -kInf}) {
            c.set(*animator, bad);
            EXPECT_EQ(c.get(*animator), kept);
        }
        // Playing on after the refusals shows that the state's time, which is advanced with these
        // speeds, stays finite as well.
        Steps(2);
        EXPECT_TRUE(std::isfinite(animator->GetCurrentAnimatorStateInfo(0).normalizedTime));
#if ENGINE_ASSERTS_ENABLED
        // Three refused values in a row and two steps add up to one warning for the field. The
        // count is checked only in builds with asserts enabled.
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
#endif
    }
    // The damped setter also refuses a damping time or a step that is not finite.
    Animator* animator = Animated(kTwoLayers);
    // The target 0 is a good number and differs from the default 1. Had either call been accepted,
    // Speed would have moved from 1 toward 0, so an exact 1 afterwards shows that both were
    // refused.
    animator->SetFloat("Speed", 0.0f, kInf, 1.0f / 60.0f);
    animator->SetFloat("Speed", 0.0f, 0.1f, kNaN);
    EXPECT_EQ(animator->GetFloat("Speed"), 1.0f);

    // Play starts at 0 for a time that is not finite; a cross-fade of endless length cuts at once.
    animator->Play("Idle", 0, kNaN);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    // 1e38 is itself a finite float, but taken as a multiple of Hold's length of 10 it gives 1e39,
    // past the largest float of about 3.4e38. The next call passes infinity directly, so both ways
    // to an endless fade are covered, one on each layer.
    animator->CrossFade("Hold", 1e38f, 1);
    animator->CrossFadeInFixedTime("Idle", kInf, 0);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_FALSE(animator->IsInTransition(1));
}

TEST_F(AnimTest, ASetterOfTheWrongTypeChangesNothingAndWarnsOncePerName) {
    Animator* animator = Animated(kTwoLayers);
    engine::LogCapture log;
    // The two SetFloat calls on Running share one warning. With one each for Speed and Ammo that
    // makes the 3 expected below; SetTrigger on a bool and SetBool on a trigger are accepted and
    // add none.
    animator->SetFloat("Running", 1.0f);
    animator->SetFloat("Running", 2.0f);
    animator->SetInteger("Speed", 3);
    animator->SetBool("Ammo", true);
    animator->SetTrigger("Running");  // bools and triggers share a setter either way
    animator->SetBool("Fire", true);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains(
        "Animator on 'Actor': parameter 'Running' is of type Bool; SetFloat leaves it unchanged"));
    EXPECT_TRUE(log.Contains(
        "Animator on 'Actor': parameter 'Speed' is of type Float; SetInteger leaves it unchanged"));
    EXPECT_TRUE(
        log.Contains("Animator on 'Actor': parameter 'Ammo' is of type Int; SetBool leaves it unchanged"));
    EXPECT_EQ(animator->GetFloat("Speed"), 1.0f);
    // Speed still holds 1, yet it reads as 0 here: a getter of the wrong type gives 0 and does not
    // convert.
    EXPECT_EQ(animator->GetInteger("Speed"), 0);
    EXPECT_EQ(animator->GetInteger("Ammo"), 0);
    // This true comes from the SetTrigger call; the refused SetFloat calls had no part in it.
    EXPECT_TRUE(animator->GetBool("Running"));
    EXPECT_TRUE(animator->GetBool("Fire"));
}

namespace {

/// Sets good IK goals in the first pass and NaN or infinite ones in every pass after it.
class HostileReacher : public engine::ComponentOf<HostileReacher>, public engine::AnimatorIKReceiver {
public:
    void OnAnimatorIK(int) override {
        auto* animator = GetComponent<Animator>();
        // The post-increment makes this true for the first call alone. As one layer asks for the
        // pass, the first call is also the first step.
        const bool good = passes++ == 0;
        // Only x and z are bad and y is a plain 0, so a check that looked at y alone would let
        // this vector through.
        const glm::vec3 bad(kNaN, 0, kInf);
        animator->SetIKPosition(AvatarIKGoal::RightHand, good ? glm::vec3(0.5f, 1.2f, 0.8f) : bad);
        animator->SetIKPositionWeight(AvatarIKGoal::RightHand, good ? 1.0f : kNaN);
        // The hint is bad even in the first pass, so the good hand goal has to be reached in spite
        // of it.
        animator->SetIKHintPosition(AvatarIKGoal::RightHand, bad);
        animator->SetIKRotation(AvatarIKGoal::RightHand,
                                good ? engine::Quat::Identity() : glm::quat(kNaN, 0, 0, 0));
        animator->SetIKRotationWeight(AvatarIKGoal::RightHand, good ? 1.0f : kInf);
        animator->SetLookAtPosition(good ? glm::vec3(0, 1, -10) : bad);
        animator->SetLookAtWeight(good ? 1.0f : kNaN, 1.0f, 1.0f, 0.0f, 0.0f);
    }
    int passes = 0;
};

}  // namespace

TEST_F(AnimTest, NaNGoalsAndLookAtTargetsLeaveTheBonesWhereTheGoodOnesPutThem) {
    Animator* animator = Animated(kTwoLayers);
    Node* root = animator->GetNode();
    Node* spine = Node::Create("Spine", root);
    Node* chest = Node::Create("Chest", spine);
    Node* head = Node::Create("Head", chest);
    // The chest stays at the origin, the head sits 1 above it and the arm runs along +X with two
    // bones of length 1. The good goal is sqrt(0.25 + 1.44 + 0.64) = 1.53 from the shoulder,
    // within the reach of 2.
    head->SetLocalPosition(glm::vec3(0, 1, 0));
    Node* upper = Node::Create("RightUpperArm", chest);
    Node* lower = Node::Create("RightLowerArm", upper);
    lower->SetLocalPosition(glm::vec3(1, 0, 0));
    Node* hand = Node::Create("RightHand", lower);
    hand->SetLocalPosition(glm::vec3(1, 0, 0));
    root->AddComponent<HostileReacher>();
    Steps(1);
    ExpectNear(hand->Position(), glm::vec3(0.5f, 1.2f, 0.8f), 0.02f);
    const glm::vec3 handAfterGoodPass = hand->Position();
    const glm::quat headAfterGoodPass = head->Rotation();
    // The weights return to 0 before each pass, so a refused NaN leaves 0 and not the 1 of the
    // first pass. The goal then pulls no more, and as Idle names no clip to move the bones, the
    // hand stays where the first pass put it.
    Steps(3);
    EXPECT_TRUE(AllFinite(root));
    ExpectNear(hand->Position(), handAfterGoodPass);
    // The refused target leaves the first one, which the head already faces.
    EXPECT_LT(engine::Quat::Angle(head->Rotation(), headAfterGoodPass), 0.5f);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);  // reset, then refused
}

TEST_F(AnimTest, TwoBoneIKAndTurnTowardRefuseNaNAndReachFarTargets) {
    // Hands back three fresh bones through its reference parameters. The elbow is bent by 20
    // degrees, which gives the solver a plane to bend in and puts the hand at about (1.94, 0,
    // 0.34), not at (2, 0, 0).
    auto arm = [](Node*& upper, Node*& lower, Node*& hand) {
        upper = Node::Create("Upper");
        lower = Node::Create("Lower", upper);
        lower->SetLocalPosition(glm::vec3(1, 0, 0));
        lower->SetLocalRotation(engine::Quat::Euler(glm::vec3(0, -20, 0)));
        hand = Node::Create("Hand", lower);
        hand->SetLocalPosition(glm::vec3(1, 0, 0));
    };
    struct Case {
        const char* name;
        glm::vec3 target;
        std::optional<glm::vec3> hint;
        bool moves;
        // For a far target this is the full reach of 1 + 1 = 2 in the target's direction. A bad or
        // far hint changes only where the elbow goes, so the hand still ends on the target.
        glm::vec3 reached;  // where the hand ends when it moves
    };
    const Case cases[] = {
        {"NaN target", {kNaN, 0, 0}, std::nullopt, false, {}},
        {"infinite target", {0, kInf, 0}, std::nullopt, false, {}},
        // Beyond 1e19 the squared length overflows: the limb still stretches toward the point.
        {"far target", {0, 1e30f, 0}, std::nullopt, true, {0, 2, 0}},
        {"NaN hint", {1.2f, 0, 0}, glm::vec3(kNaN), true, {1.2f, 0, 0}},
        {"far hint", {1.2f, 0, 0}, glm::vec3(0, -1e30f, 0), true, {1.2f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node *upper, *lower, *hand;
        arm(upper, lower, hand);
        const glm::vec3 before = hand->Position();
        engine::SolveTwoBoneIK(*upper, *lower, *hand, c.target, c.hint, 1.0f);
        EXPECT_TRUE(AllFinite(upper));
        ExpectNear(hand->Position(), c.moves ? c.reached : before, 0.02f);
        // Finite positions are not enough: a rotation that has lost its unit length would stretch
        // the forearm and still be finite.
        EXPECT_NEAR(glm::length(hand->Position() - lower->Position()), 1.0f, 1e-4f);
    }

    Node* head = Node::Create("Head");
    engine::TurnToward(*head, glm::vec3(kNaN, 0, 0), 1.0f, 180.0f);
    EXPECT_EQ(head->Rotation(), engine::Quat::Identity());
    // The head still faces +Z after the refused NaN. This point lies straight behind it, so the
    // turn is a full 180 degrees, where the cross product of the two directions is zero and gives
    // no axis.
    engine::TurnToward(*head, glm::vec3(0, 0, -1e30f), 1.0f, 180.0f);
    ExpectNear(head->Rotation() * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1));
}

TEST_F(AnimTest, RootMotionBeyondTheFloatsRangeMovesNothing) {
    Animator* animator = Animated(R"({"layers": [{"name": "Base", "states": [
        {"name": "Dash", "loop": true, "rootMotion": [0, 0, 3e38], "rootRotation": [0, 3e38, 0]}]}]})");
    // 3e38 still fits in a float, whose largest value is about 3.4e38, but at ten times the speed
    // it becomes 3e39, which does not. The parser therefore sees finite numbers and the overflow
    // arises only while playing.
    animator->SetApplyRootMotion(true);
    animator->SetSpeed(10.0f);
    animator->GetNode()->SetPosition(glm::vec3(1, 2, 3));
    Steps(5);
    EXPECT_EQ(animator->GetNode()->Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(animator->GetNode()->Rotation(), engine::Quat::Identity());
    // The delta and the velocity must be zero too, since other code can read them even when the
    // node has not moved.
    EXPECT_EQ(animator->DeltaPosition(), glm::vec3(0.0f));
    EXPECT_EQ(animator->Velocity(), glm::vec3(0.0f));
}

namespace {

/// Counts the footsteps of one frame at a time.
struct FrameCounter {
    MessageLog* log;
    size_t seen = 0;
    size_t most = 0;
    size_t total = 0;
    // Call this after every single step, or the events of two frames count as one. If the list
    // grows from 0 to 2 and then to 3, most is 2 and total is 3. The sizes are unsigned, so the
    // list must not shrink between calls.
    void Look() {
        most = std::max(most, log->feet.size() - seen);
        total += log->feet.size() - seen;
        seen = log->feet.size();
    }
};

}  // namespace

TEST_F(AnimTest, TinyLoopsAndHugeSpeedsSendABoundedNumberOfEventsAFrame) {
    struct Case {
        const char* name;
        const char* state;  // the fields of the only state, beside its name and its footstep at time 0
        float speedParameter;
        float speed;
        // Also tells the cases apart: 1 marks the state that does not loop, which must send
        // exactly one event over the whole run.
        size_t mostPerFrame;
        float normalizedAfterAFrame;
    };
    const Case cases[] = {
        // A length of 1e-7 s is read as 0.01 s: 1.67 loops a frame.
        {"tiny loop", R"("length": 1e-7, "loop": true)", 1.0f, 1.0f, 2, 100.0f / 60.0f},
        // A speed of 3e38 plays at 100 times: 166 loops a frame, whose events are those of the last 4.
        {"huge speed parameter", R"("length": 0.01, "loop": true)", 3e38f, 1.0f, 4, 10000.0f / 60.0f},
        {"infinite animator speed", R"("length": 0.01, "loop": true)", 1.0f, kInf, 2, 100.0f / 60.0f},
        // A state that does not loop sends its events once, however long it holds.
        {"held state", R"("length": 0.01)", 1.0f, 1.0f, 1, 100.0f / 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* animator = Animated(std::string(R"({"parameters": [{"name": "Speed", "type": "Float"}],
            "layers": [{"name": "Base", "states": [{"name": "Spin", "speedParameter": "Speed",
            "events": [{"time": 0, "message": "Footstep", "int": 1}], )") +
                                      c.state + "}]}]}");
        auto* log = animator->GetNode()->AddComponent<MessageLog>();
        // The parameter is declared without a default here, so the case sets it before the first
        // step.
        animator->SetFloat("Speed", c.speedParameter);
        animator->SetSpeed(c.speed);
        FrameCounter counter{log};
        Steps(1);
        counter.Look();
        EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, c.normalizedAfterAFrame, 0.01f);
        EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length,
                        engine::AnimatorController::MinStateLength);
        // These 120 frames and the one above make 121. A loop advances by at least 1.67 loops a
        // frame, so it passes its start at least once in each, hence the lower bound of 121
        // events.
        for (int i = 0; i < 120; ++i) {
            Steps(1);
            counter.Look();
        }
        EXPECT_LE(counter.most, c.mostPerFrame);
        EXPECT_GE(counter.total, c.mostPerFrame == 1 ? 1u : 121u);
        if (c.mostPerFrame == 1) {
            EXPECT_EQ(counter.total, 1u);
        }
    }
}

TEST_F(AnimTest, ClipsOfTinyLengthOrEndlessSpeedPlayOnBounded) {
    std::string error;
    auto clip = engine::AnimationClip::Parse(nlohmann::json::parse(R"({"length": 1e-7, "wrapMode": "Loop",
        "curves": [{"property": "localPosition.x", "keys": [{"time": 0, "value": 0}, {"time": 1e-7, "value": 1}]}],
        "events": [{"time": 0, "message": "Footstep", "int": 2}]})"),
                                             "Flicker", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FLOAT_EQ(clip->Length(), engine::AnimationClip::MinLength);
    Node* node = Node::Create("Effect");
    auto* log = node->AddComponent<MessageLog>();
    auto* animation = node->AddComponent<engine::Animation>();
    animation->AddClip(clip);
    ASSERT_TRUE(animation->Play("Flicker"));
    engine::AnimationState* state = animation->GetState("Flicker");
    FrameCounter counter{log};
    for (float bad : {kInf, kNaN, -kInf}) {
        // Gives each round a good speed for the player to fall back on when the bad one is
        // refused.
        state->speed = 2.0f;
        Steps(1);
        counter.Look();
        state->speed = bad;  // refused at the next pass: the speed goes back to 2
        // Speed and time are plain fields with no setter to refuse a bad value, so it is the next
        // step that has to catch it before the time reaches the node's position.
        state->time = bad;
        Steps(1);
        counter.Look();
        EXPECT_EQ(state->speed, 2.0f);
        EXPECT_TRUE(std::isfinite(state->time));
        EXPECT_TRUE(engine::IsFinite(node->LocalPosition()));
    }
    EXPECT_LE(counter.most, static_cast<size_t>(engine::MaxEventLoopsPerUpdate));
    // Three rounds of two steps, with at least one footstep in each step. A bad speed must
    // therefore not silence the clip either.
    EXPECT_GE(counter.total, 6u);
}

TEST_F(AnimTest, ATransitionBackIntoItsStatePlaysTheStateBetweenEntries) {
    struct Case {
        const char* name;
        bool loop;
        float exitTime;
        float offset;
        int frames;
        float normalizedTime;
    };
    const Case cases[] = {
        // Exit time 0 is the start of the next loop, not the moment of entry.
        {"loop, exit 0", true, 0.0f, 0.0f, 90, 0.5f},
        {"no loop, exit 0", false, 0.0f, 0.0f, 90, 0.5f},
        // Entered at 0.7, exit time 0.5 is reached at 1.5: 0.8 s later, then 0.2 s from 0.7.
        {"loop, exit before the offset", true, 0.5f, 0.7f, 60, 0.9f},
        // An exit time after the entry point is kept as it is: restarts at 0.5.
        {"loop, exit 0.5", true, 0.5f, 0.0f, 40, 1.0f / 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* animator =
            Animated(std::string(R"({"layers": [{"name": "Base", "states": [{"name": "Again",
            "length": 1, "loop": )") +
                     (c.loop ? "true" : "false") + R"(, "transitions": [{"to": "Again", "exitTime": )" +
                     std::to_string(c.exitTime) + R"(, "offset": )" + std::to_string(c.offset) + "}]}]}]}");
        // Starts the state at the offset its transition uses, so the first entry is like every
        // later one.
        animator->Play("Again", 0, c.offset);
        Steps(c.frames);
        // The tolerance is a little over two frames (2/60 = 0.033), room for the frame on which
        // the restart falls.
        EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, c.normalizedTime, 0.04f);
    }
}
