/*
 * Checks tweens that animate user interface components instead of node transforms: anchored
 * position, opacity and colour. The fixture builds a small widget tree, the tests start tweens on
 * its components and step the shared loop, then read the values back from the widgets. Since the
 * image and the text sit under the group's panel, the opacity they show also depends on the group.
 * The second test covers a widget destroyed in mid-tween and a null one.
 */
#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using engine::Ease;
using engine::Node;
using engine::Tween;

namespace {

/// A canvas with a panel (canvas group) holding an image and a text.
class WidgetTweenTest : public tweentest::TweenTest {
protected:
    // The icon and label are children of the panel, so the group's alpha applies to both. The
    // pointers kept here are borrowed: the fixture never deletes them, and a test may destroy the
    // components behind them.
    WidgetTweenTest() {
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        Node* panel = Node::Create("Panel", canvas);
        rect = panel->AddComponent<engine::RectTransform>();
        group = panel->AddComponent<engine::CanvasGroup>();
        image = Node::Create("Icon", panel)->AddComponent<engine::Image>();
        text = Node::Create("Label", panel)->AddComponent<engine::Text>();
    }
    engine::RectTransform* rect;
    engine::CanvasGroup* group;
    engine::Image* image;
    engine::Text* text;
};

}  // namespace

TEST_F(WidgetTweenTest, WidgetTweensChangeTheirWidget) {
    rect->SetAnchoredPosition({0, 0});
    Tween::AnchoredMove(rect, {100, -40}, 0.1f).SetEase(Ease::Linear);
    Tween::Fade(image, 0.0f, 0.1f).SetEase(Ease::Linear);
    Tween::Fade(group, 0.5f, 0.1f).SetEase(Ease::Linear);
    Tween::Color(text, {1, 0, 0, 1}, 0.1f).SetEase(Ease::Linear);
    // Half of the 6 frames: the group has gone from 1 to 0.75 on its way to 0.5, and the text's
    // green from 1 to 0.5 on its way to 0.
    Steps(3);
    EXPECT_NEAR(rect->AnchoredPosition().x, 50.0f, 1e-3f);
    EXPECT_NEAR(rect->AnchoredPosition().y, -20.0f, 1e-3f);
    EXPECT_NEAR(image->Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(group->Alpha(), 0.75f, 1e-4f);
    EXPECT_NEAR(text->Color().g, 0.5f, 1e-4f);
    Steps(3);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(image->ShownAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(text->ShownAlpha(), 0.5f);  // its own alpha 1 times the group's 0.5
    EXPECT_EQ(text->Color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(WidgetTweenTest, DestroyedWidgetEndsItsTweenQuietlyAndNullIsRefused) {
    int updates = 0;
    Tween fade = Tween::Fade(image, 0.0f, 0.5f).OnUpdate([&] { ++updates; }).OnComplete(Note("complete"));
    Tween sequence =
        engine::Sequence::Create().Append(Tween::Fade(text, 0.0f, 0.5f)).AppendCallback(Note("end"));
    Steps(2);
    engine::Object::Destroy(image);  // the component alone; its node stays
    engine::Object::Destroy(text);
    Steps(40);
    // Two frames before the call plus the one in which the component goes away at its end.
    EXPECT_EQ(updates, 3);  // the frame it was destroyed in still ran
    EXPECT_FALSE(fade.IsActive());
    // The lost fade keeps its 0.5 s in the timeline, so the callback still comes on frame 30 and
    // not earlier.
    EXPECT_EQ(journal, std::vector<std::string>{"end@30"});  // the sequence goes on without its widget

    engine::LogCapture log;
    // Fade is overloaded for graphics and canvas groups, so a bare nullptr would be ambiguous; the
    // cast picks the graphic version.
    EXPECT_FALSE(Tween::Fade(static_cast<engine::Graphic*>(nullptr), 1.0f, 1.0f).IsActive());
    EXPECT_TRUE(log.Contains("Tween of a null widget refused", engine::LogLevel::Error));
    (void)sequence;
}
