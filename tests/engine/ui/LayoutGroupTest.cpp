/*
 * Builds small canvases with layout groups, forces a canvas pass and compares the resulting child
 * rectangles with hand-computed numbers. Rectangles are converted to a top-left origin first, so
 * the expected values read in the order the groups place things. Changes to texts or active states
 * show up in the rectangles after another forced pass. The last test asks a text component
 * directly about its widths, line counts and fitted size, without such a pass.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine::testing {
namespace {

class LayoutGroupTest : public UiFixture {
protected:
    /// The rectangle of a node in its parent's space, as (left, top, width, height) measured from the
    /// parent's upper-left corner, y downwards.
    static glm::vec4 FromTopLeft(RectTransform& rect) {
        RectTransform* parent = rect.ParentRect();
        Rect p = parent->GetRect();
        Rect r = rect.GetRect();
        // GetRect is relative to the node's own pivot, so the local position is added to bring it
        // into the parent's space. The parent's YMax minus the child's YMax then turns the upward
        // y axis into a distance from the top.
        glm::vec2 at(rect.GetNode()->LocalPosition());
        return {r.x + at.x - p.x, p.YMax() - (r.YMax() + at.y), r.width, r.height};
    }
    // Sets just a preferred height; the 10 x 10 box is a starting size that a group controlling
    // both axes replaces.
    static RectTransform* Row(const std::string& name, Node* parent, float preferredHeight) {
        RectTransform* rect = MakeBox(name, parent, {10, 10});
        auto* element = rect->GetNode()->AddComponent<LayoutElement>();
        element->preferredHeight = preferredHeight;
        return rect;
    }
};

TEST_F(LayoutGroupTest, VerticalGroupWithFitterStacksChildrenAndFitsTheirHeight) {
    Node* canvas = MakeCanvas();
    // Stretched along the canvas's top edge with 80 taken off the width: 1080 - 80 = 1000. The
    // height starts at 0 and comes from the fitter.
    RectTransform* content = MakeRect("Content", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-80, 0});
    auto* group = content->GetNode()->AddComponent<VerticalLayoutGroup>();
    group->padding = {10, 20, 10, 10};
    group->spacing = 5;
    group->childControlWidth = true;
    group->childControlHeight = true;
    group->childForceExpandHeight = false;
    content->GetNode()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* a = Row("A", content->GetNode(), 100);
    RectTransform* b = Row("B", content->GetNode(), 50);
    RectTransform* label = MakeBox("Label", content->GetNode(), {10, 10});
    auto* text = label->GetNode()->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText("two\nlines");
    // An inactive child must add neither its height nor a gap. Were it counted, the expected total
    // of 220 would grow by 505.
    RectTransform* hidden = Row("Hidden", content->GetNode(), 500);
    hidden->GetNode()->SetActive(false);
    Canvas::ForceUpdateCanvases();

    // Width 1000 - padding 30 = 970 for every child; heights 100, 50 and two 20-pixel lines.
    EXPECT_EQ(FromTopLeft(*a), glm::vec4(10, 10, 970, 100));
    EXPECT_EQ(FromTopLeft(*b), glm::vec4(10, 115, 970, 50));
    EXPECT_EQ(FromTopLeft(*label), glm::vec4(10, 170, 970, 40));
    // Padding 10, rows 100, 50 and 40 with two gaps of 5, and padding 10 again make 220.
    EXPECT_FLOAT_EQ(content->Size().y, 220.0f);
    // The pivot is at the top, so the fitted height grows downwards and the upper edge stays at
    // the top of the 1920-pixel screen.
    EXPECT_FLOAT_EQ(content->ScreenRect().YMax(), 1920.0f);

    // A longer text makes the content grow on the next pass; hiding a row closes its gap.
    text->SetText("three\nlines\nnow");
    a->GetNode()->SetActive(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(FromTopLeft(*b), glm::vec4(10, 10, 970, 50));
    EXPECT_EQ(FromTopLeft(*label), glm::vec4(10, 65, 970, 60));
    // Now 10 + 50 + 5 + 60 + 10 = 135, where 60 is three lines of 20.
    EXPECT_FLOAT_EQ(content->Size().y, 135.0f);
}

TEST_F(LayoutGroupTest, HorizontalGroupSharesSpareWidthByFlexibleShare) {
    Node* canvas = MakeCanvas();
    RectTransform* bar = MakeBox("Bar", canvas, {600, 100});
    auto* group = bar->GetNode()->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 20;
    group->childControlWidth = true;
    group->childControlHeight = false;
    group->childForceExpandWidth = false;
    group->childAlignment = 4;  // middle centre
    RectTransform* fixed = MakeBox("Fixed", bar->GetNode(), {10, 40});
    fixed->GetNode()->AddComponent<LayoutElement>()->preferredWidth = 100;
    // No preferred width is given here or on Three, and their current width of 10 does not count
    // towards the space already taken; otherwise less than 460 would be left to share.
    RectTransform* one = MakeBox("One", bar->GetNode(), {10, 40});
    one->GetNode()->AddComponent<LayoutElement>()->flexibleWidth = 1;
    RectTransform* three = MakeBox("Three", bar->GetNode(), {10, 60});
    three->GetNode()->AddComponent<LayoutElement>()->flexibleWidth = 3;
    Canvas::ForceUpdateCanvases();

    // 600 - 100 - 2 x 20 = 460 spare, shared 1 : 3; heights kept and centred.
    EXPECT_EQ(FromTopLeft(*fixed), glm::vec4(0, 30, 100, 40));
    // One starts after Fixed and a gap, 100 + 20 = 120, and gets 460 / 4 = 115. Three starts at
    // 120 + 115 + 20 = 255 and gets 345, which ends exactly at 600. The tops are (100 - 40) / 2 =
    // 30 and (100 - 60) / 2 = 20.
    EXPECT_EQ(FromTopLeft(*one), glm::vec4(120, 30, 115, 40));
    EXPECT_EQ(FromTopLeft(*three), glm::vec4(255, 20, 345, 60));
}

TEST_F(LayoutGroupTest, GridFillsRowsFromItsStartCorner) {
    Node* canvas = MakeCanvas();
    RectTransform* grid = MakeBox("Grid", canvas, {330, 400});
    auto* layout = grid->GetNode()->AddComponent<GridLayoutGroup>();
    layout->cellSize = {100, 50};
    layout->spacing = {10, 5};
    // The start corner decides the order inside the block of cells and does not push the block to
    // the right. Three columns take 3 x 100 + 2 x 10 = 320, the block begins at x 0, and the first
    // cell is its rightmost one at 220, leaving 10 pixels free on the right.
    layout->startCorner = GridLayoutGroup::Corner::UpperRight;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(MakeBox("Cell" + std::to_string(i), grid->GetNode(), {1, 1}));
    Canvas::ForceUpdateCanvases();

    // Three columns fit in 330; filled right to left from the upper-right corner.
    EXPECT_EQ(FromTopLeft(*cells[0]), glm::vec4(220, 0, 100, 50));
    EXPECT_EQ(FromTopLeft(*cells[2]), glm::vec4(0, 0, 100, 50));
    // The fourth cell opens the second row, at 50 + 5 = 55, again from the right.
    EXPECT_EQ(FromTopLeft(*cells[3]), glm::vec4(220, 55, 100, 50));
}

TEST_F(LayoutGroupTest, TextMetricWrapsAndBestFitShrinks) {
    Node* canvas = MakeCanvas();
    RectTransform* box = MakeBox("Box", canvas, {100, 40});
    auto* text = box->GetNode()->AddComponent<Text>();
    text->SetFontSize(20);
    // Tags are kept verbatim and not measured.
    text->SetText("<color=#ff0000>aaaa</color> bbbb");
    EXPECT_EQ(text->GetText(), "<color=#ff0000>aaaa</color> bbbb");
    EXPECT_EQ(text->PlainText(), "aaaa bbbb");
    EXPECT_FLOAT_EQ(text->MeasureWidth(20), 90.0f);
    // The nine visible characters need 90 pixels, more than 60, so the text breaks at the space
    // into two lines of 40.
    EXPECT_EQ(text->LineCount(20, 60), 2);
    text->SetText("\xE6\x94\xBB\xE5\x87\xBB");  // two wide characters
    // The string holds six bytes but two characters, each as wide as the font size: 2 x 20 = 40.
    // Counting bytes or using the Latin width would give another result.
    EXPECT_FLOAT_EQ(text->MeasureWidth(20), 40.0f);

    text->SetText("aaaaaaaaaa aaaaaaaaaa");  // 21 characters: 210 pixels at size 20
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 5;
    text->resizeTextMaxSize = 30;
    // Two lines of ten at size s need 5 s <= 100 and 2 s <= 40.
    EXPECT_EQ(text->ShownFontSize(), 20);
    box->SetSizeDelta({100, 20});
    // The height now limits the size: 2 s <= 20 gives 10. One line would need 21 x s / 2 <= 100,
    // so at most size 9, and the larger two-line size wins. No canvas pass runs in between, so the
    // shown size has to follow the new box by itself.
    EXPECT_EQ(text->ShownFontSize(), 10);
}

}  // namespace
}  // namespace engine::testing
