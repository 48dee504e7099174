#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

using animtest::AnimTest;
using animtest::MessageLog;
using engine::Animation;
using engine::AnimationClip;
using engine::Node;

namespace {

std::shared_ptr<const AnimationClip> Clip(const std::string& text, const std::string& name) {
    std::string error;
    auto clip = AnimationClip::Parse(nlohmann::json::parse(text), name, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

constexpr const char* kSlideIn = R"({"length": 0.5, "curves": [
    {"path": "Panel", "property": "localPosition.x", "keys": [{"time": 0, "value": -100, "outTangent": 200}, {"time": 0.5, "value": 0, "inTangent": 200}]},
    {"path": "Panel", "property": "CanvasGroup.alpha", "keys": [{"time": 0, "value": 0, "outTangent": 4}, {"time": 0.25, "value": 1, "inTangent": 4}]}],
    "events": [{"time": 0.5, "message": "Shout"}]})";

constexpr const char* kPulse = R"({"length": 0.5, "wrapMode": "Loop", "curves": [
    {"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 0.25, "value": 2}, {"time": 0.5, "value": 1}]}],
    "events": [{"time": 0.1, "message": "Footstep", "int": 1}]})";

}  // namespace

TEST_F(AnimTest, AClipDrivesChildTransformsAndWidgetsThenStopsAtItsEnd) {
    Node* root = Node::Create("Overlay");
    Node* panel = Node::Create("Panel", root);
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    auto* log = root->AddComponent<MessageLog>();
    auto* animation = root->AddComponent<Animation>();
    animation->AddClip(Clip(kSlideIn, "SlideIn"));
    animation->AddClip(Clip(kPulse, "Pulse"));
    EXPECT_EQ(animation->GetClipCount(), 2);
    ASSERT_TRUE(animation->Play("SlideIn"));
    animation->PlayQueued("Pulse");
    loop.Step();
    EXPECT_NEAR(panel->LocalPosition().x, -100.0f + 200.0f / 60.0f, 0.5f);
    EXPECT_NEAR(group->Alpha(), 4.0f / 60.0f, 0.02f);
    for (int i = 0; i < 29; ++i) loop.Step();
    EXPECT_FLOAT_EQ(panel->LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(log->shouts, 1);
    EXPECT_FALSE(animation->IsPlaying("SlideIn"));
    EXPECT_TRUE(animation->IsPlaying("Pulse"));  // the queued clip took over
    for (int i = 0; i < 60; ++i) loop.Step();
    EXPECT_EQ(log->feet.size(), 2u);  // a looping clip's event, once per loop
    EXPECT_EQ(log->shouts, 1);
}

TEST_F(AnimTest, ASetTimeAndSampleShowsTheClipAtThatTime) {
    Node* root = Node::Create("Effect");
    auto* animation = root->AddComponent<Animation>();
    animation->AddClip(Clip(kPulse, "Pulse"));
    animation->Play();
    loop.SetTimeScale(0.0f);
    animation->GetState("Pulse")->time = 0.25f;
    animation->Sample();
    EXPECT_FLOAT_EQ(root->LocalScale().x, 2.0f);
    animation->GetState("Pulse")->time = 0.625f;  // a loop and an eighth
    animation->Sample();
    EXPECT_NEAR(root->LocalScale().x, 1.5f, 0.1f);
    animation->Stop();
    EXPECT_FALSE(animation->IsPlaying());
}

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
    for (int i = 0; i < 15; ++i) loop.Step();
    EXPECT_NEAR(root->LocalPosition().y, 5.0f, 0.4f);
    for (int i = 0; i < 20; ++i) loop.Step();
    EXPECT_FLOAT_EQ(root->LocalPosition().y, 10.0f);
    EXPECT_FALSE(animation->IsPlaying("Low"));
}

TEST(AnimationClipParseTest, MalformedClipsAreRefusedNamingTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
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
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(AnimationClip::Parse(nlohmann::json::parse(c.text), "Bad", error));
        EXPECT_EQ(error, c.error);
    }
}
