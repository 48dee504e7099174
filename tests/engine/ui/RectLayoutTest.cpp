/*
 * Checks the arithmetic that turns anchors, pivot, offsets and size into rectangles, and the
 * mapping between screen points and local points. Table-driven cases cover child placement and
 * canvas scaling; single tests cover moving a node, resizing its parent, editing offsets and a
 * canvas drawn through a camera. Most tests build the tree, force a canvas pass and then read
 * positions, because node positions are compared after layout. Coordinates within a panel are
 * measured from its centre, with y upwards, and the screen centre is (540, 960).
 */
#include <gtest/gtest.h>

#include <limits>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine::testing {
namespace {

// One row of input for a child rectangle followed by the two results expected from it. Both
// results are measured from the centre of the 400 x 300 panel, whose corners are therefore at
// (-200, -150) and (200, 150).
struct PlacementCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    glm::vec2 localPosition;  // the pivot in the panel's space
    Rect inPanel;             // the rectangle in the panel's space
};

class RectLayoutTest : public UiFixture, public ::testing::WithParamInterface<PlacementCase> {};

// A 400 x 300 panel centred on the screen; its child placed by anchors, pivot and size.
TEST_P(RectLayoutTest, PlacesChildInParent) {
    const PlacementCase& c = GetParam();
    Node* canvas = MakeCanvas();
    RectTransform* panel = MakeBox("Panel", canvas, {400, 300});
    RectTransform* child =
        MakeRect("Child", panel->GetNode(), c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
    Canvas::ForceUpdateCanvases();

    glm::vec3 local = child->GetNode()->LocalPosition();
    EXPECT_FLOAT_EQ(local.x, c.localPosition.x);
    EXPECT_FLOAT_EQ(local.y, c.localPosition.y);
    Rect r = child->GetRect();
    // GetRect is relative to the child's pivot, so adding the local position moves it into the
    // panel's space.
    EXPECT_EQ((Rect{r.x + local.x, r.y + local.y, r.width, r.height}), c.inPanel);
    Rect screen = child->ScreenRect();
    EXPECT_EQ(screen, (Rect{540 + c.inPanel.x, 960 + c.inPanel.y, c.inPanel.width, c.inPanel.height}));
    // The pass must derive the position from the anchored position without writing a changed value
    // back.
    EXPECT_EQ(child->AnchoredPosition(), c.anchored);
}

// In TopLeftCorner the anchor is (-200, 150); adding (10, -10) puts the pivot at (-190, 140), and
// a height of 40 hanging from it gives the lower edge 100. With stretched anchors the size is a
// difference from the panel: StretchedWithInset has 400 - 20 = 380 by 300 - 20 = 280. BottomStrip
// keeps the full width of 400 and starts at -150 + 5 = -145.
INSTANTIATE_TEST_SUITE_P(
    Placements, RectLayoutTest,
    ::testing::Values(
        PlacementCase{"Centred",
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {10, 20},
                      {100, 50},
                      {10, 20},
                      {-40, -5, 100, 50}},
        PlacementCase{"StretchedWithInset",
                      {0, 0},
                      {1, 1},
                      {0.5f, 0.5f},
                      {0, 0},
                      {-20, -20},
                      {0, 0},
                      {-190, -140, 380, 280}},
        PlacementCase{
            "TopLeftCorner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 40}, {-190, 140}, {-190, 100, 50, 40}},
        PlacementCase{
            "BottomStrip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, -145}, {-200, -145, 400, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

class RectTransformTest : public UiFixture {};

TEST_F(RectTransformTest, MovingTheNodeMovesTheAnchoredPositionAndParentResizeKeepsIt) {
    Node* canvas = MakeCanvas();
    RectTransform* panel = MakeBox("Panel", canvas, {400, 300});
    // Anchored to the panel's upper-right corner.
    RectTransform* badge =
        MakeRect("Badge", panel->GetNode(), {1, 1}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {40, 40});
    Canvas::ForceUpdateCanvases();
    // The panel's corner is at (200, 150), and the offset (-20, -20) leads to (180, 130).
    EXPECT_EQ(glm::vec2(badge->GetNode()->LocalPosition()), glm::vec2(180, 130));

    // Writing the node's position has to flow back into the anchored position: (170, 120) - (200,
    // 150) = (-30, -30). If it did not, the next pass would return the badge to its old place.
    badge->GetNode()->SetLocalPosition({170, 120, 0});
    EXPECT_EQ(badge->AnchoredPosition(), glm::vec2(-30, -30));

    panel->SetSizeDelta({600, 500});
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(badge->AnchoredPosition(), glm::vec2(-30, -30));
    // The corner is now at (300, 250). The offset stays and the local position gives way: (270,
    // 220).
    EXPECT_EQ(glm::vec2(badge->GetNode()->LocalPosition()), glm::vec2(270, 220));
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther) {
    Node* canvas = MakeCanvas();
    RectTransform* panel = MakeBox("Panel", canvas, {400, 300});
    RectTransform* fill = MakeRect("Fill", panel->GetNode(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->SetOffsetMin({10, 20});
    // Setting the upper-right offset must leave the lower-left one alone, though both are held by
    // the same position and size.
    fill->SetOffsetMax({-30, -40});
    EXPECT_EQ(fill->OffsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(fill->OffsetMax(), glm::vec2(-30, -40));
    Rect r = fill->GetRect();
    glm::vec2 at = fill->PlacedPosition();
    // The lower-left corner is (-200 + 10, -150 + 20), and the size is 400 - 10 - 30 = 360 by 300
    // - 20 - 40 = 240. No canvas pass is forced in this test, so the place comes from
    // PlacedPosition and not from the node.
    EXPECT_EQ((Rect{r.x + at.x, r.y + at.y, r.width, r.height}), (Rect{-190, -130, 360, 240}));

    fill->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 50);
    r = fill->GetRect();
    at = fill->PlacedPosition();
    // The panel's top is at 150, and an inset of 5 leaves the upper edge at 145.
    EXPECT_FLOAT_EQ(at.y + r.YMax(), 145.0f);
    EXPECT_FLOAT_EQ(r.height, 50.0f);
}

// A match of 0 follows the width and 1 the height. The local point is the expected answer,
// measured from the centre of a rectangle that fills the canvas.
struct ScalerCase {
    const char* name;
    float match;
    glm::vec2 screen;
    glm::vec2 local;
};

class CanvasScalerTest : public UiFixture, public ::testing::WithParamInterface<ScalerCase> {};

// Reference 800 x 600 on the 1080 x 1920 screen: matching the width scales by 1.35, the height by 3.2.
TEST_P(CanvasScalerTest, ScreenPointToLocalPoint) {
    const ScalerCase& c = GetParam();
    Node* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution({800, 600});
    scaler->SetMatchWidthOrHeight(c.match);
    RectTransform* full = MakeRect("Full", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* corner = MakeRect("Corner", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    Canvas::ForceUpdateCanvases();

    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*full, c.screen, nullptr);
    // A fatal check, because the optional result is dereferenced right after it.
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, c.local.x, 1e-2f);
    EXPECT_NEAR(local->y, c.local.y, 1e-2f);
    // A 100-unit square in the lower-left corner covers 100 x scale pixels.
    const float scale = c.match == 0.0f ? 1.35f : 3.2f;
    // Tests one pixel on either side of the edge: with scale 1.35 the square ends at 135, so 134
    // is inside and 136 outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*corner, {100 * scale - 1, 1}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*corner, {100 * scale + 1, 1}, nullptr));
}

// Matching the width, the upper-right corner is (540 / 1.35, 960 / 1.35) = (400, 711.111) from the
// centre. Matching the height it is (540 / 3.2, 960 / 3.2) = (168.75, 300), and a screen y of 320
// gives (320 - 960) / 3.2 = -200.
INSTANTIATE_TEST_SUITE_P(Matches, CanvasScalerTest,
                         ::testing::Values(ScalerCase{"WidthCentre", 0.0f, {540, 960}, {0, 0}},
                                           ScalerCase{"WidthTopRight", 0.0f, {1080, 1920}, {400, 711.111f}},
                                           ScalerCase{"HeightTopRight", 1.0f, {1080, 1920}, {168.75f, 300}},
                                           ScalerCase{"HeightPoint", 1.0f, {0, 320}, {-168.75f, -200}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RectTransformTest, CameraCanvasAndWorldMarkersMapThroughTheCamera) {
    Node* eye = Node::Create("UICamera");
    auto* camera = eye->AddComponent<Camera>();
    Node* canvasNode = Node::Create("Canvas");
    canvasNode->AddComponent<RectTransform>();
    auto* canvas = canvasNode->AddComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    // The expected pixels below are the same as canvas units, so the canvas has to be scaled to
    // fill the camera's view at this distance.
    canvas->planeDistance = 10;
    RectTransform* box = MakeBox("Box", canvasNode, {200, 100}, {100, 0});
    Canvas::ForceUpdateCanvases();

    Rect screen = box->ScreenRect();
    EXPECT_NEAR(screen.x, 540 + 100 - 100, 0.05f);
    EXPECT_NEAR(screen.y, 960 - 50, 0.05f);
    EXPECT_NEAR(screen.width, 200, 0.05f);
    // The box's centre is on screen at (640, 960), so this point is 40 above it. The camera is
    // passed because the canvas is drawn through it; the overlay cases above pass null.
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {640, 1000}, camera);
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 0, 0.05f);
    EXPECT_NEAR(local->y, 40, 0.05f);

    // A world point straight ahead lands in the screen's centre; one to the right, right of it.
    EXPECT_NEAR(RectTransformUtility::WorldToScreenPoint(camera, {0, 0, 5}).x, 540, 1e-3f);
    EXPECT_GT(RectTransformUtility::WorldToScreenPoint(camera, {1, 0, 5}).x, 540);

    // A field of view set to NaN is refused: the canvas stays fitted to the last finite one.
    camera->fieldOfView = std::numeric_limits<float>::quiet_NaN();
    // This pass is the moment at which the bad value could enter the canvas scale, and from there
    // NaN would spread into the rectangles computed with it.
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(box->ScreenRect().x, 540, 0.05f);
    EXPECT_NEAR(box->ScreenRect().width, 200, 0.05f);
}

}  // namespace
}  // namespace engine::testing
