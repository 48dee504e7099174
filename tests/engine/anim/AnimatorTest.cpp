/*
 * Drives Animator through its state machine and checks the results on nodes, components and logs.
 * Most tests build an animator from JSON text, set parameters or play a state, step the frame loop
 * a counted number of frames, and read back the state, the pose or the messages sent. They cover
 * transitions, timed events, layers, root motion, paused time, damping and state behaviours. Two
 * tests check what happens to malformed controllers and unknown names. Expected values come from
 * the frame count, since 60 frames make one second.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/scene/Object.h"

using animtest::AnimTest;
using animtest::ExpectNear;
using animtest::MessageLog;
using engine::Animator;
using engine::Node;

namespace {

// Shared by most tests below. Idle and Run hold the arm at heights 0 and 2, so the arm's height
// shows how far a blend has come. Fire has no conditions on its way out and leaves only by its
// exit time. Run returns to Idle as soon as Running is false, so a test that wants to stay in Run
// must set that parameter.
constexpr const char* kShooter = R"({
  "parameters": [{"name": "Shoot", "type": "Trigger"}, {"name": "Running", "type": "Bool"},
                 {"name": "Speed", "type": "Float", "default": 1}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "tag": "Calm", "length": 1, "loop": true, "pose": {"Arm": {"position": [0, 0, 0]}},
     "transitions": [{"to": "Fire", "conditions": [{"parameter": "Shoot"}]},
                     {"to": "Run", "conditions": [{"parameter": "Running"}], "duration": 0.5}]},
    {"name": "Fire", "length": 0.5, "transitions": [{"to": "Idle", "exitTime": 1}]},
    {"name": "Run", "length": 0.5, "loop": true, "speedParameter": "Speed", "rootMotion": [0, 0, 3],
     "pose": {"Arm": {"position": [0, 2, 0]}},
     "events": [{"time": 0.25, "message": "Footstep", "int": 7}],
     "transitions": [{"to": "Idle", "conditions": [{"parameter": "Running", "mode": "IfNot"}]}]}
  ]}]
})";

// Looks at layer 0 and at the current state. During a blend that is still the state being left,
// not the one being entered.
bool IsIn(const Animator& animator, const char* state) {
    return animator.GetCurrentAnimatorStateInfo(0).IsName(state);
}

}  // namespace

TEST_F(AnimTest, ATriggerFiresOneTransitionAndIsUsedUp) {
    Animator* animator = Animated(kShooter);
    Steps(1);
    EXPECT_TRUE(IsIn(*animator, "Idle"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Calm"));
    animator->SetTrigger("Shoot");
    Steps(1);
    EXPECT_TRUE(IsIn(*animator, "Fire"));
    // A trigger can be read like a bool. It is false again here because the transition to Fire
    // used it up.
    EXPECT_FALSE(animator->GetBool("Shoot"));
    Steps(30);  // Fire lasts 0.5 s, then leaves by its exit time
    EXPECT_TRUE(IsIn(*animator, "Idle"));
    // A full second more in Idle shows that the one SetTrigger does not fire a second time.
    Steps(60);
    EXPECT_TRUE(IsIn(*animator, "Idle"));
}

TEST_F(AnimTest, ATimedEventSendsItsMessageOncePerLoop) {
    Animator* animator = Animated(kShooter);
    auto* log = animator->GetNode()->AddComponent<MessageLog>();
    // Without this the transition from Run back to Idle would apply, since its condition is that
    // Running is not set.
    animator->SetBool("Running", true);
    animator->Play("Run");
    Steps(90);  // 1.5 s of a 0.5 s loop with its event a quarter second in
    // The loop passes its event at 0.25, 0.75 and 1.25 s, so three messages arrive, each with the
    // 7 from the controller.
    EXPECT_EQ(log->feet, (std::vector<int>{7, 7, 7}));
    animator->SetFloat("Speed", 2.0f);  // twice the speed: twice the steps
    log->feet.clear();
    // One second at double speed plays two seconds of the state. That is four loops of 0.5 s, and
    // one message for each.
    Steps(60);
    EXPECT_EQ(log->feet.size(), 4u);
}

TEST_F(AnimTest, ATransitionBlendsThePosesAndReportsTheNextState) {
    Animator* animator = Animated(kShooter);
    Node* arm = Node::Create("Arm", animator->GetNode());
    Steps(1);
    animator->SetBool("Running", true);
    // Half of the blend from height 0 to height 2 gives 1. One frame moves the arm by about 0.067,
    // which the tolerance of 0.07 just covers.
    Steps(15);  // a quarter second into the half-second blend
    ASSERT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Run"));
    EXPECT_TRUE(IsIn(*animator, "Idle"));
    EXPECT_NEAR(arm->LocalPosition().y, 1.0f, 0.07f);
    // Now 31 frames have passed since Running was set, about 0.52 s, so the half-second blend is
    // over.
    Steps(16);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(IsIn(*animator, "Run"));
    // Outside a transition there is no next state, which is reported as a hash of 0.
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_FLOAT_EQ(arm->LocalPosition().y, 2.0f);
}

TEST_F(AnimTest, LayersBlendOverTheBaseByTheirWeight) {
    // The Gun layer names no default state and starts in its first one, Empty, which has no pose.
    Animator* animator = Animated(R"({"layers": [
      {"name": "Base", "states": [{"name": "Idle", "pose": {"Arm": {"position": [0, 1, 0]}}}]},
      {"name": "Gun", "weight": 0.5, "states": [{"name": "Empty"},
                                              {"name": "Aim", "pose": {"Arm": {"position": [0, 5, 0]}}}]}]})");
    Node* arm = Node::Create("Arm", animator->GetNode());
    Steps(1);
    EXPECT_FLOAT_EQ(arm->LocalPosition().y, 1.0f);  // the layer's empty state leaves the base pose
    // The name carries its layer, "Gun.Aim", so no layer index is needed; the check two lines
    // below finds Aim on layer 1.
    animator->Play("Gun.Aim");
    Steps(1);
    EXPECT_EQ(animator->GetLayerIndex("Gun"), 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Aim"));
    // The base holds 1 and Aim holds 5, so weight 0.5 gives 1 + (5 - 1) * 0.5 = 3.
    EXPECT_FLOAT_EQ(arm->LocalPosition().y, 3.0f);
    animator->SetLayerWeight(1, 1.0f);
    Steps(1);
    EXPECT_FLOAT_EQ(arm->LocalPosition().y, 5.0f);
    // A fade to a state without a pose hands the arm back to the base. After 15 frames, half of
    // the 0.5 s, the layer counts for half: between 5 and 1 that is 3. One frame changes it by
    // about 0.13, hence the tolerance of 0.2.
    animator->CrossFadeInFixedTime("Empty", 0.5f, 1);
    Steps(15);
    EXPECT_TRUE(animator->IsInTransition(1));
    EXPECT_NEAR(arm->LocalPosition().y, 3.0f, 0.2f);
}

namespace {

/// Moves its node itself from the root motion, at half the speed.
class HalfMover : public engine::ComponentOf<HalfMover>, public engine::AnimatorMoveReceiver {
public:
    // DeltaPosition is the distance for one frame, so half of it is added to the current position.
    // With this component on the node the animator leaves the move to it; otherwise the node would
    // go forward by both amounts.
    void OnAnimatorMove() override {
        auto* animator = GetComponent<Animator>();
        GetNode()->SetPosition(GetNode()->Position() + animator->DeltaPosition() * 0.5f);
    }
};

}  // namespace

TEST_F(AnimTest, RootMotionMovesTheNodeUnlessAComponentTakesIt) {
    Animator* walker = Animated(kShooter, "Walker");
    walker->SetApplyRootMotion(true);
    // The root motion of Run is (0, 0, 3) in the node's own space. A turn of 90 degrees about Y
    // sends +Z to +X, so one second of running should end near (3, 0, 0).
    walker->GetNode()->SetRotation(engine::Quat::Euler(glm::vec3(0, 90, 0)));  // facing +X
    walker->SetBool("Running", true);
    walker->Play("Run");
    Steps(60);
    // The tolerance is a little more than one frame of travel, 3 / 60 = 0.05.
    ExpectNear(walker->GetNode()->Position(), glm::vec3(3, 0, 0), 0.06f);
    ExpectNear(walker->Velocity(), glm::vec3(3, 0, 0));

    Animator* other = Animated(kShooter, "Driven");
    other->SetApplyRootMotion(true);
    other->GetNode()->AddComponent<HalfMover>();
    other->SetBool("Running", true);
    other->Play("Run");
    Steps(60);
    // This node is not turned, so it moves along +Z. It covers 3 * 0.5 = 1.5 in the second, which
    // also shows that the animator did not add a move of its own.
    ExpectNear(other->GetNode()->Position(), glm::vec3(0, 0, 1.5f), 0.06f);

    // Root motion is not applied here, so the node has to stay at the origin although Run plays.
    Animator* still = Animated(kShooter, "Still");
    still->SetBool("Running", true);
    still->Play("Run");
    Steps(10);
    ExpectNear(still->GetNode()->Position(), glm::vec3(0.0f));
    EXPECT_GT(still->DeltaPosition().z, 0.0f);  // reported for the motor all the same
}

TEST_F(AnimTest, UnscaledAnimatorsPlayWhileTheGameIsPaused) {
    Animator* normal = Animated(kShooter, "Normal");
    Animator* unscaled = Animated(kShooter, "Unscaled");
    unscaled->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
    // One frame before the pause puts both animators at 1/60 of Idle. Idle is one second long, so
    // its normalized time equals seconds.
    Steps(1);
    loop.SetTimeScale(0.0f);
    // Only the unscaled animator moves on during these frames: 1 + 30 = 31 frames.
    Steps(30);
    EXPECT_NEAR(normal->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 31.0f / 60.0f, 1e-3f);
    unscaled->StartPlayback();  // frozen in its pose
    // Ten more frames leave the time at 31/60, so playback mode stops even an animator that
    // ignores the time scale.
    Steps(10);
    EXPECT_NEAR(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 31.0f / 60.0f, 1e-3f);
}

TEST_F(AnimTest, DampedFloatsApproachTheirTarget) {
    Animator* animator = Animated(kShooter);
    animator->SetFloat("Speed", 0.0f);
    float previous = 0.0f;
    for (int i = 0; i < 30; ++i) {
        // The damping happens in the call itself, from the damp time of 0.1 s and the frame time
        // passed in; the loop is not stepped. Thirty calls cover 0.5 s, five damp times, enough to
        // come within 0.05 of the target.
        animator->SetFloat("Speed", 1.0f, 0.1f, 1.0f / 60.0f);
        const float now = animator->GetFloat("Speed");
        // The value may never step back, and the check after the loop limits overshoot to
        // rounding.
        EXPECT_GE(now, previous);
        previous = now;
    }
    EXPECT_GT(previous, 0.95f);
    EXPECT_LE(previous, 1.0f + 1e-4f);
}

namespace {

// The animator creates the behaviours, so the test cannot hand them a list and they write through
// this pointer. It is null outside the test that uses it, and Note then does nothing.
std::vector<std::string>* journal = nullptr;

/// Writes its hooks to the journal; "Label" comes from the controller file.
class Journaling : public engine::StateMachineBehaviourOf<Journaling> {
public:
    // A state that gives no "Label" keeps the one the object already has.
    void Load(const nlohmann::json& settings) override { label = settings.value("Label", label); }
    void OnStateEnter(Animator&, const engine::AnimatorStateInfo&, int layer) override {
        Note("enter", layer);
    }
    void OnStateUpdate(Animator&, const engine::AnimatorStateInfo&, int) override { ++updates; }
    void OnStateExit(Animator&, const engine::AnimatorStateInfo&, int layer) override { Note("exit", layer); }
    // An entry reads label.hook@layer#updates, so "reload.exit@0#3" is the exit from layer 0 after
    // three updates.
    void Note(const char* what, int layer) {
        if (journal)
            journal->push_back(label + "." + what + "@" + std::to_string(layer) + "#" +
                               std::to_string(updates));
    }
    std::string label = "?";
    // Counted in the instance, so a behaviour shared between animators would show in the numbers.
    int updates = 0;
};

}  // namespace

TEST_F(AnimTest, StateBehavioursHearEnterUpdateAndExitPerAnimator) {
    std::vector<std::string> entries;
    journal = &entries;
    // The parser refuses behaviour types it does not know, as the end of this test shows, so the
    // name must be registered before the controller is read.
    engine::StateBehaviourRegistry::Register<Journaling>("Journaling");
    const std::string text =
        R"({"parameters": [{"name": "Go", "type": "Trigger"}], "layers": [{"name": "Base",
      "states": [{"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "Go"}]}]},
                 {"name": "B", "behaviours": [{"type": "Journaling", "Label": "reload"}],
                  "transitions": [{"to": "A", "conditions": [{"parameter": "Go"}]}]}]}]})";
    Animator* first = Animated(text, "First");
    Steps(1);
    // Copied while the first animator is still in A, before its trigger is set, so the copy has no
    // reason to leave that state.
    Animator* copy = engine::Object::Instantiate(*first);
    first->SetTrigger("Go");
    // B is entered within these three frames, and the second trigger leaves it in the fourth. Of
    // those four frames three count as updates before the exit, hence "#3".
    Steps(3);
    first->SetTrigger("Go");
    Steps(1);
    // The copy never left A: only the first animator's own instance heard anything.
    EXPECT_EQ(entries, (std::vector<std::string>{"reload.enter@0#0", "reload.exit@0#3"}));
    EXPECT_TRUE(copy->GetCurrentAnimatorStateInfo(0).IsName("A"));

    std::string error;
    auto bad = engine::AnimatorController::Parse(
        nlohmann::json::parse(
            R"({"layers": [{"name": "Base", "states": [{"name": "A", "behaviours": [{"type": "Nope"}]}]}]})"),
        "Bad", error);
    EXPECT_FALSE(bad);
    EXPECT_EQ(error, "layers[0].states[0].behaviours[0].type: unknown state behaviour type 'Nope'");
    engine::StateBehaviourRegistry::Unregister("Journaling");
    // The list is a local of this test, so the pointer must not outlive it.
    journal = nullptr;
}

TEST(AnimatorControllerTest, MalformedControllersAreRefusedNamingTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The error gives the path to the field, with indices counted from 0. Where a text has two
    // mistakes the table fixes which one is reported: the unknown parameter type "Vector" is named
    // although the list of layers is empty too. A transition from A to itself is a valid target,
    // so that row fails for its missing condition instead.
    const Case cases[] = {
        {R"([])", "not a JSON object"},
        {R"({"layers": []})", "layers: a controller needs at least one layer"},
        {R"({"layers": [{"name": "L", "states": []}]})",
         "layers[0].states: a layer needs at least one state"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})",
         "layers[0].states[0].transitions[0].to: no state 'B' in the layer"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
         "layers[0].states[0].transitions[0]: a transition needs conditions or an exit time"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "X"}]}]}]}]})",
         "layers[0].states[0].transitions[0].conditions[0].parameter: no parameter 'X'"},
        {R"({"parameters": [{"name": "S", "type": "Float"}], "layers": [{"name": "L", "states": [{"name": "A",
            "transitions": [{"to": "A", "conditions": [{"parameter": "S", "mode": "If"}]}]}]}]})",
         "layers[0].states[0].transitions[0].conditions[0].mode: 'If' does not fit the parameter's type"},
        {R"({"parameters": [{"name": "S", "type": "Vector"}], "layers": []})",
         "parameters[0].type: unknown parameter type 'Vector' (Float, Int, Bool or Trigger)"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "length": 0}]}]})",
         "layers[0].states[0].length: not a positive number of seconds"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "length": 1e300}]}]})",
         "layers[0].states[0].length: not a number a float holds"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "pose": {"Arm": {"position": [1, 2]}}}]}]})",
         "layers[0].states[0].pose.Arm.position: not a list of three numbers"},
        {R"({"layers": [{"name": "L", "defaultState": "Z", "states": [{"name": "A"}]}]})",
         "layers[0].defaultState: no state 'Z'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(engine::AnimatorController::Parse(nlohmann::json::parse(c.text), "Bad", error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(AnimTest, UnknownNamesAreWarnedAndChangeNothing) {
    Animator* animator = Animated(kShooter);
    // Created after the animator, so it catches just what the two wrong names and the step cause.
    engine::LogCapture capture;
    animator->Play("Jump");
    animator->SetFloat("Nope", 1.0f);
    // Takes a frame, so that a change of state caused by the wrong name would show in the last
    // check.
    Steps(1);
    EXPECT_TRUE(capture.Contains("Animator on 'Actor': no state 'Jump' to play"));
    EXPECT_TRUE(capture.Contains("Animator on 'Actor' has no parameter 'Nope'"));
    EXPECT_TRUE(IsIn(*animator, "Idle"));
}
