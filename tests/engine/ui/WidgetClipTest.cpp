/*
 * Parses animation clips from JSON text, plays them through an Animation component and reads the
 * driven values back from transforms and widgets. Clip builds the clip, AddClip and Play put it to
 * work on a node, and each step of the fixture's loop moves it on by a sixtieth of a second, which
 * the expected numbers rely on. The curves under test name a child of the node that holds the
 * Animation. One test follows values, events and a queued clip through time, the other sends one
 * constant to each property.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "../anim/AnimTestSupport.h"
#include "UiFixture.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using animtest::MessageLog;
using engine::Animation;
using engine::AnimationClip;
using engine::Node;

namespace {

/// Clips read after the UI module registered its widget properties.
class WidgetClipTest : public engine::testing::UiFixture {
protected:
    // A clip that does not parse is reported with the parser's text, but the test goes on and the
    // caller gets null. Malformed JSON throws earlier, in json::parse.
    static std::shared_ptr<const AnimationClip> Clip(const std::string& text, const std::string& name) {
        std::string error;
        auto clip = AnimationClip::Parse(nlohmann::json::parse(text), name, error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }
};

// The tangents equal the slopes between the keys, so both curves are straight lines: -100 to 0 in
// 0.5 s is 200 a second, 0 to 1 in 0.25 s is 4 a second. The event lies exactly on the clip's end.
constexpr const char* kSlideIn = R"({"length": 0.5, "curves": [
    {"path": "Panel", "property": "localPosition.x", "keys": [{"time": 0, "value": -100, "outTangent": 200}, {"time": 0.5, "value": 0, "inTangent": 200}]},
    {"path": "Panel", "property": "CanvasGroup.alpha", "keys": [{"time": 0, "value": 0, "outTangent": 4}, {"time": 0.25, "value": 1, "inTangent": 4}]}],
    "events": [{"time": 0.5, "message": "Shout"}]})";

constexpr const char* kPulse = R"({"length": 0.5, "wrapMode": "Loop", "curves": [
    {"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 0.25, "value": 2}, {"time": 0.5, "value": 1}]}],
    "events": [{"time": 0.1, "message": "Footstep", "int": 1}]})";

}  // namespace

TEST_F(WidgetClipTest, AClipDrivesChildTransformsAndWidgetsThenStopsAtItsEnd) {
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
    loop_->Step();
    // One frame along the line: -100 + 200 / 60 is about -96.7, and the alpha is 4 / 60, about
    // 0.07.
    EXPECT_NEAR(panel->LocalPosition().x, -100.0f + 200.0f / 60.0f, 0.5f);
    EXPECT_NEAR(group->Alpha(), 4.0f / 60.0f, 0.02f);
    // With the step above this makes 30 frames, the clip's 0.5 s. The last keys must be reached
    // exactly and the event on the end must not be lost.
    for (int i = 0; i < 29; ++i) loop_->Step();
    EXPECT_FLOAT_EQ(panel->LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(log->shouts, 1);
    EXPECT_FALSE(animation->IsPlaying("SlideIn"));
    EXPECT_TRUE(animation->IsPlaying("Pulse"));  // the queued clip took over
    // One second is two rounds of the 0.5 s loop, so the event at 0.1 s comes twice.
    for (int i = 0; i < 60; ++i) loop_->Step();
    EXPECT_EQ(log->feet.size(), 2u);  // a looping clip's event, once per loop
    EXPECT_EQ(log->shouts, 1);
}

TEST_F(WidgetClipTest, EachWidgetPropertyReachesItsOwnFieldAndAMissingWidgetIsSkipped) {
    Node* canvas = MakeCanvas();
    engine::RectTransform* rect = MakeBox("Gauge", canvas, {100, 50});
    auto* image = rect->GetNode()->AddComponent<engine::Image>();
    auto* group = rect->GetNode()->AddComponent<engine::CanvasGroup>();
    MakeBox("Label", canvas, {10, 10});  // a rectangle without an image or a group
    struct Case {
        const char* property;
        float value;
        std::function<float()> read;
    };
    // No two values are alike, so a property written to a neighbouring field shows up as a wrong
    // number there.
    const Case cases[] = {
        {"CanvasGroup.alpha", 0.4f, [&] { return group->Alpha(); }},
        {"color.r", 0.1f, [&] { return image->Color().r; }},
        {"color.g", 0.2f, [&] { return image->Color().g; }},
        {"color.b", 0.3f, [&] { return image->Color().b; }},
        {"color.a", 0.6f, [&] { return image->Color().a; }},
        {"Image.fillAmount", 0.25f, [&] { return image->FillAmount(); }},
        {"anchoredPosition.x", 12.0f, [&] { return rect->AnchoredPosition().x; }},
        {"anchoredPosition.y", -7.0f, [&] { return rect->AnchoredPosition().y; }},
        {"sizeDelta.x", 140.0f, [&] { return rect->SizeDelta().x; }},
        {"sizeDelta.y", 60.0f, [&] { return rect->SizeDelta().y; }},
    };
    // Each curve has a single key at time 0 and is therefore constant: one frame is enough to see
    // its value.
    nlohmann::json curves = nlohmann::json::array();
    for (const Case& c : cases) {
        curves.push_back(
            {{"path", "Gauge"}, {"property", c.property}, {"keys", {{{"time", 0}, {"value", c.value}}}}});
    }
    curves.push_back(
        {{"path", "Label"}, {"property", "Image.fillAmount"}, {"keys", {{{"time", 0}, {"value", 1}}}}});
    curves.push_back(
        {{"path", "Label"}, {"property", "sizeDelta.x"}, {"keys", {{{"time", 0}, {"value", 30}}}}});
    auto* animation = canvas->AddComponent<Animation>();
    // Capturing starts before AddClip, so a warning counts whether it comes from adding the clip
    // or from playing it.
    engine::LogCapture capture;
    animation->AddClip(Clip(nlohmann::json{{"length", 1}, {"curves", curves}}.dump(), "Show"));
    ASSERT_TRUE(animation->Play("Show"));
    loop_->Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_FLOAT_EQ(c.read(), c.value);
    }
    // The label has no image: that curve is a warning and left out, its rectangle still follows the clip.
    EXPECT_TRUE(capture.Contains("Animation on 'Canvas': clip 'Show' drives 'Label', which is not there",
                                 engine::LogLevel::Warning));
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);
    EXPECT_FLOAT_EQ(canvas->Find("Label")->GetComponent<engine::RectTransform>()->SizeDelta().x, 30.0f);
}
