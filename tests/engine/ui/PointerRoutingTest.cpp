/*
 * Injects touches in screen pixels, lets the loop process them and checks which widget reacted.
 * One fixture stacks overlapping widgets to test hit order, bubbling, click rules and listener
 * lifetime, and later toggles and a slider. The other drags the content of a scroll view and
 * compares its offset with the normalised position it reports. Canvas offsets are added to the
 * screen centre (540, 960) to get touch points. Results are read after the loop has stepped, apart
 * from values that are set or pressed directly from code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::testing {
namespace {

/// Writes every pointer event it receives as "<node>:<event>".
class PointerLog : public ComponentOf<PointerLog>,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    // One list for all instances, so the order of events across nodes is kept. SetUp clears it
    // because it survives from one test to the next.
    static inline std::vector<std::string> events;
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }
    void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(PointerEventData&) override { Note("Exit"); }

private:
    void Note(const char* what) { events.push_back(Name() + ":" + what); }
};

class PointerRoutingTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        PointerLog::events.clear();
        canvas = MakeCanvas();
        // A panel with a handler, and a label without one inside it.
        panel = MakeBox("Panel", canvas, {400, 400}, {-200, 0});
        panel->GetNode()->AddComponent<Image>();
        panel->GetNode()->AddComponent<PointerLog>();
        // The label has a graphic to hit but no pointer handler, which forces its events to travel
        // up to the panel.
        MakeBox("Label", panel->GetNode(), {100, 100})->GetNode()->AddComponent<Text>()->SetText("Go");
        // Two buttons overlapping at (300..400, 960): the later one is on top.
        back = MakeButton("Back", {250, 0});
        front = MakeButton("Front", {350, 0});
        // A full-screen veil on top whose group lets rays through.
        RectTransform* veil = MakeRect("Veil", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        veil->GetNode()->AddComponent<Image>();
        // The veil covers the screen and is created last, so with blocking left on it would take
        // the touches meant for the widgets below.
        veil->GetNode()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
        backClicks = frontClicks = 0;
        back->onClick.AddListener([this] { ++backClicks; });
        front->onClick.AddListener([this] { ++frontClicks; });
    }
    Button* MakeButton(const std::string& name, glm::vec2 at) {
        // Parented straight to the canvas, so the order of the calls decides which of two
        // overlapping buttons is on top.
        RectTransform* rect = MakeBox(name, canvas, {200, 200}, at);
        rect->GetNode()->AddComponent<Image>();
        return rect->GetNode()->AddComponent<Button>();
    }

    Node* canvas = nullptr;
    RectTransform* panel = nullptr;
    Button* back = nullptr;
    Button* front = nullptr;
    int backClicks = 0;
    int frontClicks = 0;
};

TEST_F(PointerRoutingTest, ClickLandsOnTheTopMostWidgetThroughANonBlockingGroup) {
    // Screen x 840 lies inside both Back (690 to 890) and Front (790 to 990); x 740 below lies
    // inside Back alone.
    Tap({540 + 300, 960});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    Tap({540 + 200, 960});  // only the back button is there
    EXPECT_EQ(backClicks, 1);

    std::vector<RaycastResult> hits;
    EventSystem::RaycastAll({540 + 300, 960}, hits);
    // Results come topmost first, and the veil is absent although it covers this point.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].node->Name(), "Front");
    EXPECT_EQ(hits[1].node->Name(), "Back");

    // A button that is not interactable still catches the ray: nothing clicks.
    front->SetInteractable(false);
    Tap({540 + 300, 960});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
    // A group above that is not interactable silences the button too.
    front->SetInteractable(true);
    // Put on the canvas, an ancestor of the button, to show that the group's setting reaches down
    // to descendants while the button's own flag is on.
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    Tap({540 + 300, 960});
    EXPECT_EQ(frontClicks, 1);
}

TEST_F(PointerRoutingTest, EventsBubbleToTheNearestAncestorHandler) {
    Tap({540 - 200, 960});  // on the label, inside the panel
    EXPECT_EQ(PointerLog::events, (std::vector<std::string>{"Panel:Enter", "Panel:Down", "Panel:Up",
                                                            "Panel:Click", "Panel:Exit"}));
}

TEST_F(PointerRoutingTest, ReleasingElsewhereIsNoClickAndMovingOffSendsExit) {
    // The touch is fed by hand with a step after each change, so that leaving the panel is seen
    // before the release. Exit therefore comes before Up, and Up still goes to the panel that took
    // the press, not to the button under the finger.
    Input::InjectTouchDown(0, {540 - 200, 960});
    loop_->Step();
    Input::InjectTouchMove(0, {540 + 350, 960});
    loop_->Step();
    Input::InjectTouchUp(0, {540 + 350, 960});
    loop_->Step();
    EXPECT_EQ(PointerLog::events,
              (std::vector<std::string>{"Panel:Enter", "Panel:Down", "Panel:Exit", "Panel:Up"}));
    EXPECT_EQ(frontClicks, 0);
}

TEST_F(PointerRoutingTest, ListenersOfADestroyedOwnerLeave) {
    Node* owner = Node::Create("Owner");
    auto* component = owner->AddComponent<PointerLog>();
    int heard = 0;
    // This overload ties the listener to a component, and the listener goes when that component is
    // destroyed. The count of 2 includes the one added in SetUp, which must survive.
    front->onClick.AddListener(*component, [&] { ++heard; });
    EXPECT_EQ(front->onClick.ListenerCount(), 2);
    Object::Destroy(owner);
    loop_->Step();
    // Presses the button directly, without a touch, so the result depends on the listener list
    // alone.
    front->Press();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(front->onClick.ListenerCount(), 1);
    EXPECT_EQ(frontClicks, 1);
}

class ScrollRectTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Node* canvas = MakeCanvas();
        RectTransform* view = MakeBox("View", canvas, {400, 400});
        view->GetNode()->AddComponent<Image>();
        scroll = view->GetNode()->AddComponent<ScrollRect>();
        // The content is 1000 high in a view of 400, so it can travel 600. Its pivot and anchors
        // sit on the top edge: offset 0 shows the top (normalised 1) and offset 600 the bottom
        // (normalised 0).
        content = MakeRect("Content", view->GetNode(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
        scroll->content = content;
        scroll->horizontal = false;
        // Clamped movement without inertia makes the content stop with the finger, so the offsets
        // can be compared exactly after a drag.
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
        RectTransform* item = MakeBox("Item", content->GetNode(), {100, 100});
        button = item->GetNode()->AddComponent<Button>();
        item->GetNode()->AddComponent<Image>();
        button->onClick.AddListener([this] { ++clicks; });
        scroll->onValueChanged.AddListener([this](glm::vec2 p) { reported.push_back(p.y); });
    }
    // Moves the finger in equal parts, one per loop step. For 960 to 1260 in 3 frames the stops
    // are 1060, 1160 and 1260; the last stop equals the end point, so the release adds no
    // movement. The cast keeps the fraction from being an integer division, which would give 0
    // until the last frame.
    void Drag(glm::vec2 from, glm::vec2 to, int frames) {
        Input::InjectTouchDown(0, from);
        loop_->Step();
        for (int i = 1; i <= frames; ++i) {
            Input::InjectTouchMove(0, from + (to - from) * (static_cast<float>(i) / frames));
            loop_->Step();
        }
        Input::InjectTouchUp(0, to);
        loop_->Step();
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    std::vector<float> reported;
};

TEST_F(ScrollRectTest, DraggingScrollsClampsAndReportsTheNormalisedPosition) {
    // A step is needed before the first reading, so that the view and content are laid out.
    loop_->Step();
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
    // A drag that starts on the item moves the content and does not click it.
    Drag({540, 960}, {540, 1260}, 3);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 300.0f);
    // The finger went up 300 and the content with it: 1 - 300 / 600 = 0.5.
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.5f);
    ASSERT_FALSE(reported.empty());
    EXPECT_FLOAT_EQ(reported.back(), 0.5f);
    // Past the bottom the content stops at the edge.
    Drag({540, 960}, {540, 1560}, 3);
    // The drag asks for 300 + 600 = 900 and is held at the limit of 600.
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 600.0f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);

    scroll->SetVerticalNormalizedPosition(0.25f);
    // A quarter up from the bottom means (1 - 0.25) x 600 = 450.
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 450.0f);
}

TEST_F(ScrollRectTest, ElasticContentSpringsBackAfterRelease) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    Drag({540, 960}, {540, 760}, 2);  // pulled 200 down past the top edge
    const float pulled = content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -200.0f);  // rubber band: less than the finger moved
    // Inertia is still off from SetUp, yet the content has to keep moving after the release to get
    // back to its edge.
    for (int i = 0; i < 120; ++i) loop_->Step();
    EXPECT_NEAR(content->AnchoredPosition().y, 0.0f, 0.5f);
    // The two tolerances agree: 0.5 pixels out of a travel of 600 is about 0.0008.
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-3f);
}

TEST_F(PointerRoutingTest, TogglesOfAGroupAndSliderValues) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        RectTransform* rect =
            MakeBox("Tab" + std::to_string(i), canvas, {100, 100}, {-400.0f + 150 * i, -600});
        rect->GetNode()->AddComponent<Image>();
        auto* toggle = rect->GetNode()->AddComponent<Toggle>();
        // The states are set before the toggles join the group, and exactly one is on, so the
        // group starts with a valid selection.
        toggle->SetIsOnWithoutNotify(i == 0);
        toggle->SetGroup(group);
        toggles.push_back(toggle);
    }
    std::vector<bool> changes;
    toggles[0]->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Tap({540 - 100, 960 - 600});  // Tab2
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    // Turning on Tab2 switches Tab0 off through the group, and Tab0's own listener hears of it
    // once.
    EXPECT_EQ(changes, std::vector<bool>{false});
    Tap({540 - 100, 960 - 600});  // Tab2 again: the group keeps one on
    EXPECT_TRUE(toggles[2]->IsOn());

    RectTransform* track = MakeBox("Track", canvas, {500, 40}, {0, 600});
    track->GetNode()->AddComponent<Image>();
    auto* slider = track->GetNode()->AddComponent<Slider>();
    // Starts out covering the whole track; the slider then shows its value by moving the right
    // anchor.
    RectTransform* fill = MakeRect("Fill", track->GetNode(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    slider->fillRect = fill;
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Tap({540 - 250 + 370, 960 + 600});  // 74% along
    // The track begins at x 290 and is 500 wide, so the tap at 660 gives 370 / 500 = 0.74. That is
    // 7.4 on the range 0 to 10, rounded to 7, and the fill follows the rounded value.
    EXPECT_FLOAT_EQ(slider->Value(), 7.0f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.7f);
    slider->SetValue(42);
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
    // Setting 42 from code is clamped to 10 and still notifies, with the clamped value. The tap
    // leaves a single 7.
    EXPECT_EQ(values, (std::vector<float>{7.0f, 10.0f}));
}

}  // namespace
}  // namespace engine::testing
