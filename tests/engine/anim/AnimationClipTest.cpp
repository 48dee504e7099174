/*
 * Plays clips parsed from JSON on real nodes and checks the values they write. Clips reach a node
 * through an Animation component, which either advances with the frame loop or, with time scale
 * zero, shows the times that a test sets on its states when Sample is called. Other tests cover
 * properties that components register with ClipTargets, the blend of two clips, and the texts
 * given for malformed clips. Most expected values follow from the frame count at 60 frames a
 * second.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/ClipTargets.h"
#include "engine/core/Log.h"

using animtest::AnimTest;
using engine::Animation;
using engine::AnimationClip;
using engine::Node;

namespace {

// A clip that does not parse fails the test with the parser's error, but the failure does not stop
// the test, and the caller then receives an empty pointer.
std::shared_ptr<const AnimationClip> Clip(const std::string& text, const std::string& name) {
    std::string error;
    auto clip = AnimationClip::Parse(nlohmann::json::parse(text), name, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// The x scale rises from 1 to 2 at a quarter second and is back at 1 at half a second, so the loop
// has no jump where it starts over.
constexpr const char* kPulse = R"({"length": 0.5, "wrapMode": "Loop", "curves": [
    {"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 0.25, "value": 2}, {"time": 0.5, "value": 1}]}],
    "events": [{"time": 0.1, "message": "Footstep", "int": 1}]})";

/// A component with two floats clips may drive once they are registered.
class Dial : public engine::ComponentOf<Dial> {
public:
    float level = 0.0f;
    float gain = 0.0f;
};

// Gives null for a node without a Dial. That is how the clip below finds that its curve for "Bare"
// has nothing to drive.
engine::Component* FindDial(Node& node) {
    return node.GetComponent<Dial>();
}

}  // namespace

TEST_F(AnimTest, RegisteredComponentPropertiesAreDrivenAndANodeWithoutTheComponentIsSkipped) {
    using engine::ClipTargets;
    // The setter is handed a plain Component, and the cast relies on FindDial returning nothing
    // but a Dial. Registration comes before the clip is parsed, because the parser refuses
    // property names it does not know.
    ClipTargets::Register("Dial.level", &FindDial, [](engine::Component& dial, float value) {
        static_cast<Dial&>(dial).level = value;
    });
    ClipTargets::Register("Dial.gain", &FindDial, [](engine::Component& dial, float value) {
        static_cast<Dial&>(dial).gain = value;
    });
    Node* root = Node::Create("Rig");
    // Knob carries a Dial and Bare does not. Both are children of the animated node, so the clip
    // can reach them by the paths "Knob" and "Bare".
    auto* dial = Node::Create("Knob", root)->AddComponent<Dial>();
    Node::Create("Bare", root);
    auto* animation = root->AddComponent<Animation>();
    engine::LogCapture capture;
    // Two properties of one component blend apart; the node without the component is left out, the rest
    // plays.
    animation->AddClip(Clip(R"({"length": 1, "wrapMode": "ClampForever", "curves": [
        {"path": "Knob", "property": "Dial.level", "keys": [{"time": 0, "value": 0, "outTangent": 1},
                                                            {"time": 1, "value": 1, "inTangent": 1}]},
        {"path": "Knob", "property": "Dial.gain", "keys": [{"time": 0, "value": 8}]},
        {"path": "Bare", "property": "Dial.level", "keys": [{"time": 0, "value": 3}]},
        {"property": "localPosition.y", "keys": [{"time": 0, "value": 5}]}]})",
                            "Turn"));
    ASSERT_TRUE(animation->Play("Turn"));
    // Thirty frames are half a second. The tangents of 1 make the level curve a straight line from
    // 0 to 1, so it stands at 0.5; gain has a single key and holds 8 throughout.
    Steps(30);
    EXPECT_NEAR(dial->level, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(dial->gain, 8.0f);
    EXPECT_FLOAT_EQ(root->LocalPosition().y, 5.0f);
    EXPECT_TRUE(capture.Contains("Animation on 'Rig': clip 'Turn' drives 'Bare', which is not there",
                                 engine::LogLevel::Warning));

    // A node property's name and a missing function are refused; nothing is registered under them.
    ClipTargets::Register("localPosition.x", &FindDial, [](engine::Component&, float) {});
    ClipTargets::Register("Dial.spin", nullptr, [](engine::Component&, float) {});
    // One error for each refused registration: the first name belongs to a node property, the
    // second has no function to find the component.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u);
    EXPECT_FALSE(ClipTargets::Find("localPosition.x"));
    EXPECT_FALSE(ClipTargets::Find("Dial.spin"));
    std::string error;
    // The refusal shows in the parser as well: a curve that names "Dial.spin" is an unknown
    // property, even with an empty list of keys.
    EXPECT_FALSE(AnimationClip::Parse(nlohmann::json::parse(R"({"curves": [{"property": "Dial.spin",
        "keys": []}]})"),
                                      "Spin", error));
    EXPECT_EQ(error, "curves[0].property: unknown property 'Dial.spin'");
}

TEST_F(AnimTest, ASetTimeAndSampleShowsTheClipAtThatTime) {
    Node* root = Node::Create("Effect");
    auto* animation = root->AddComponent<Animation>();
    animation->AddClip(Clip(kPulse, "Pulse"));
    animation->Play();
    // With time stopped, the state moves only when the test sets its time, and Sample then writes
    // the pose without a frame step.
    loop.SetTimeScale(0.0f);
    animation->GetState("Pulse")->time = 0.25f;
    animation->Sample();
    EXPECT_FLOAT_EQ(root->LocalScale().x, 2.0f);
    // The clip lasts 0.5 s, so 0.625 wraps to 0.125, halfway between the keys for 1 and 2. The
    // tolerance leaves room for the shape of the curve there.
    animation->GetState("Pulse")->time = 0.625f;  // a loop and an eighth
    animation->Sample();
    EXPECT_NEAR(root->LocalScale().x, 1.5f, 0.1f);
    animation->Stop();
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(AnimTest, AWalkOverTheStatesReachesEveryClipWithoutItsName) {
    Node* root = Node::Create("Effect");
    Node* ring = Node::Create("Ring", root);
    Node* spark = Node::Create("Spark", root);
    auto* animation = root->AddComponent<Animation>();
    // The tangents equal the slope between the keys, here 4 a second and 8 in the clip below, so
    // both curves are straight lines and the half-time values are exact halves.
    animation->AddClip(Clip(R"({"length": 1, "wrapMode": "ClampForever", "curves": [{"path": "Ring",
        "property": "localPosition.x", "keys": [{"time": 0, "value": 0, "outTangent": 4},
                                                {"time": 1, "value": 4, "inTangent": 4}]}]})",
                            "Grow"));
    animation->AddClip(Clip(R"({"length": 1, "wrapMode": "ClampForever", "curves": [{"path": "Spark",
        "property": "localPosition.y", "keys": [{"time": 0, "value": 0, "outTangent": 8},
                                                {"time": 1, "value": 8, "inTangent": 8}]}]})",
                            "Rise"));
    loop.SetTimeScale(0.0f);
    ASSERT_EQ(animation->GetClipCount(), 2);
    // An index below zero or equal to the clip count gives null and does not wrap around.
    EXPECT_EQ(animation->GetStateAt(-1), nullptr);
    EXPECT_EQ(animation->GetStateAt(2), nullptr);
    for (int i = 0; i < animation->GetClipCount(); ++i) {
        engine::AnimationState* state = animation->GetStateAt(i);
        ASSERT_NE(state, nullptr);
        // Nothing calls Play in this test. Each state is switched on by hand, at full weight and
        // half a second in, and Sample alone poses the nodes.
        state->enabled = true;
        state->weight = 1.0f;
        state->time = 0.5f;
    }
    // The index follows the order in which the clips were added.
    EXPECT_EQ(animation->GetStateAt(0), animation->GetState("Grow"));
    EXPECT_EQ(animation->GetStateAt(1), animation->GetState("Rise"));
    animation->Sample();
    // Each clip drives a node of its own, so no blending enters the result: half of 4 for the ring
    // and half of 8 for the spark.
    EXPECT_NEAR(ring->LocalPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(spark->LocalPosition().y, 4.0f, 1e-4f);
}

// The clips hold the heights 0 and 10 throughout, so the node's height shows the weight of "High"
// directly: 5 means half faded in.
TEST_F(AnimTest, ACrossFadeBlendsTwoClips) {
    Node* root = Node::Create("Blend");
    auto* animation = root->AddComponent<Animation>();
    animation->AddClip(
        Clip(R"({"length": 1, "wrapMode": "ClampForever", "curves": [{"property": "localPosition.y",
        "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}]})",
             "Low"));
    animation->AddClip(
        Clip(R"({"length": 1, "wrapMode": "ClampForever", "curves": [{"property": "localPosition.y",
        "keys": [{"time": 0, "value": 10}, {"time": 1, "value": 10}]}]})",
             "High"));
    animation->Play("Low");
    loop.Step();
    animation->CrossFade("High", 0.5f);
    // Fifteen frames are 0.25 s, half of the 0.5 s fade. One frame changes the height by about
    // 0.33, so the tolerance of 0.4 allows for little more than one frame of difference.
    for (int i = 0; i < 15; ++i) loop.Step();
    EXPECT_NEAR(root->LocalPosition().y, 5.0f, 0.4f);
    // That makes 35 frames, about 0.58 s, which is past the end of the fade. "High" then has full
    // weight and "Low" no longer counts as playing.
    for (int i = 0; i < 20; ++i) loop.Step();
    EXPECT_FLOAT_EQ(root->LocalPosition().y, 10.0f);
    EXPECT_FALSE(animation->IsPlaying("Low"));
}

TEST(AnimationClipParseTest, MalformedClipsAreRefusedNamingTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has one mistake and leaves other fields out, which also shows that those fields
    // may be absent: the wrap mode case has no length and draws no complaint about it. 1e99 is a
    // valid JSON number but lies beyond the largest float, about 3.4e38.
    const Case cases[] = {
        {R"({"length": -1})", "length: not a positive number of seconds"},
        {R"({"wrapMode": "Sometimes"})", "wrapMode: not Once, Loop, PingPong or ClampForever"},
        {R"({"curves": [{"property": "glow", "keys": []}]})", "curves[0].property: unknown property 'glow'"},
        {R"({"curves": [{"property": "active"}]})", "curves[0].keys: missing or not a list"},
        {R"({"curves": [{"property": "active", "keys": [{"time": 1e99}]}]})",
         "curves[0].keys[0].time: not a number a float holds"},
        {R"({"events": [{"time": 1}]})", "events[0].message: missing or not a text"},
    };
    for (const Case& c : cases) {
        // The error text alone may not tell which row failed, so the JSON is added to the failure
        // message.
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(AnimationClip::Parse(nlohmann::json::parse(c.text), "Bad", error));
        EXPECT_EQ(error, c.error);
    }
}
