/*
 * Builds widgets from JSON templates, or directly on nodes, and checks what they hold after
 * loading, copying and bad input. Assets are written into the fixture's temporary root first,
 * because the later loads look them up there by path without the extension. The template then
 * becomes a node tree under a canvas, and the tests read its components. LogCapture stands before
 * the calls whose messages are counted or searched.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine::testing {
namespace {

class WidgetTemplateTest : public UiFixture {};

// Two entries are bad on purpose: a font size that is a word, and a sprite that the manifest does
// not list. The rest of the tree must load all the same.
const char* const kBadge = R"({"name": "Badge", "components": [
    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
     "anchoredPosition": [20, -30], "sizeDelta": [64, 32]},
    {"type": "CanvasGroup", "alpha": 0.5},
    {"type": "Image", "sprite": "UIAssets/Star", "color": [1, 0, 0, 1], "imageType": 3, "fillAmount": 0.25,
     "material": "Materials/Glow"}
  ],
  "children": [
    {"name": "Label", "components": [
        {"type": "RectTransform"},
        {"type": "Text", "text": "<b>x3</b>", "fontSize": "big", "alignment": 4}
    ]},
    {"name": "Icon", "components": [ {"type": "Image", "sprite": "UIAssets/Missing"} ]}
  ]})";

TEST_F(WidgetTemplateTest, WidgetsLoadFromTemplatesAndCopiesShareNothing) {
    Asset("ResourceManifest.json", R"({"sprites": {"UIAssets/Star": {"width": 48, "height": 40}}})");
    Asset("Materials/Glow.json", R"({"shader": "UI/Glow", "floats": {"_Alpha": 0.75}})");
    Asset("UIPrefab/Badge.json", kBadge);
    Node* canvas = MakeCanvas();

    LogCapture log;
    Node* badge = TemplateLibrary::Instantiate("UIPrefab/Badge", canvas);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(log.Contains("fontSize", LogLevel::Warning));
    // The canvases are brought up to date before the screen rectangle is read.
    Canvas::ForceUpdateCanvases();

    auto* rect = badge->GetComponent<RectTransform>();
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(20, -30));
    // The top left corner hangs 20 right of and 30 below the screen's top left corner. The
    // rectangle is given by its lower edge, with y upwards: 1920 - 30 - 32 = 1858.
    EXPECT_EQ(rect->ScreenRect(), (Rect{20, 1920 - 30 - 32, 64, 32}));
    auto* image = badge->GetComponent<Image>();
    EXPECT_EQ(image->SpriteName(), "Star");
    EXPECT_EQ(image->type, Image::Type::Filled);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    // The colour's alpha of 1 times the group's 0.5.
    EXPECT_FLOAT_EQ(image->ShownAlpha(), 0.5f);
    image->SetNativeSize();
    // The manifest's size of the sprite replaces the template's 64 x 32.
    EXPECT_EQ(rect->Size(), glm::vec2(48, 40));
    auto* label = badge->Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->GetText(), "<b>x3</b>");
    // The unusable size leaves the font at 14.
    EXPECT_EQ(label->FontSize(), 14);
    EXPECT_EQ(label->alignment, Text::Anchor::MiddleCenter);
    // A missing sprite is none and the image still works.
    auto* icon = badge->Find("Icon")->GetComponent<Image>();
    EXPECT_EQ(icon->GetSprite(), nullptr);
    EXPECT_EQ(icon->SpriteName(), "");
    // Without a sprite there is no size to take; the call only has to return.
    icon->SetNativeSize();

    // The copy's own material instance and text change without touching the first one.
    Node* copy = Object::Instantiate(*badge, canvas);
    auto* copyImage = copy->GetComponent<Image>();
    // MaterialInstance gives the copy a material of its own, which SharedMaterial then returns for
    // it. The instance keeps the shader, and the first badge still reads 0.75 from its material.
    copyImage->MaterialInstance().SetFloat("_Alpha", 0.1f);
    copy->Find("Label")->GetComponent<Text>()->SetText("x4");
    EXPECT_FLOAT_EQ(image->SharedMaterial()->GetFloat("_Alpha"), 0.75f);
    EXPECT_FLOAT_EQ(copyImage->SharedMaterial()->GetFloat("_Alpha"), 0.1f);
    EXPECT_EQ(copyImage->SharedMaterial()->Shader(), "UI/Glow");
    EXPECT_EQ(label->GetText(), "<b>x3</b>");
}

TEST_F(WidgetTemplateTest, BadValuesAreClampedWithAWarning) {
    Node* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<CanvasGroup>();
    auto* image = MakeBox("Image", canvas, {10, 10})->GetNode()->AddComponent<Image>();
    LogCapture log;
    image->SetFillAmount(std::nanf(""));
    group->SetAlpha(std::nanf(""));
    image->SetFillAmount(2.0f);
    // Three bad values leave two warnings in all. The alpha that was not a number ends at 0, and
    // the fill of 2 ends at the upper limit of 1.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
}

TEST_F(WidgetTemplateTest, AtlasListsSpritesByName) {
    Asset("Skins/Chunk.json",
          R"({"sprites": ["Chunk_1", {"name": "Chunk_2", "width": 30, "height": 20}, 7]})");
    LogCapture log;
    auto atlas = SpriteAtlas::Load("Skins/Chunk");
    ASSERT_NE(atlas, nullptr);
    // The number 7 is neither a name nor an object. It is reported by its index and left out,
    // while the two entries before it still load.
    EXPECT_TRUE(log.Contains("sprites[2]", LogLevel::Error));
    EXPECT_EQ(atlas->SpriteCount(), 2);
    // The part before the # is the atlas, the part after it the sprite. An unknown sprite and an
    // unknown atlas both give null.
    auto sprite = SpriteAtlas::LoadSprite("Skins/Chunk#Chunk_2");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 30);
    EXPECT_EQ(SpriteAtlas::LoadSprite("Skins/Chunk#Nope"), nullptr);
    EXPECT_EQ(SpriteAtlas::Load("Skins/None"), nullptr);
}

TEST_F(WidgetTemplateTest, RawImageShowsACamerasRenderTarget) {
    auto target = std::make_shared<RenderTexture>(512, 256, 24);
    EXPECT_TRUE(target->Create());
    auto* camera = Node::Create("BoxCamera")->AddComponent<Camera>();
    camera->targetTexture = target;
    // The camera takes its pixel size from the target, not from the 1080 x 1920 screen: 512 / 256
    // gives the aspect 2.
    EXPECT_EQ(camera->PixelWidth(), 512);
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);

    Asset("UIPrefab/Box.json", R"({"components": [{"type": "RawImage", "texture": "UIAssets/Bg",
                                   "uvRect": [0, 0, 0.5, 1]}]})");
    Node* canvas = MakeCanvas();
    Node* box = TemplateLibrary::Instantiate("UIPrefab/Box", canvas);
    auto* raw = box->GetComponent<RawImage>();
    EXPECT_EQ(raw->Texture().path, "UIAssets/Bg");
    EXPECT_EQ(raw->uvRect, (Rect{0, 0, 0.5f, 1}));
    raw->SetTexture(camera->targetTexture);
    raw->SetNativeSize();
    // The native size is that of the whole target, although uvRect shows only half its width.
    EXPECT_EQ(raw->Rect()->Size(), glm::vec2(512, 256));
    EXPECT_EQ(raw->Texture().target->Depth(), 24);
    raw->MaterialInstance().SetTexture("_MainTex", "Skins/Gold");
    EXPECT_EQ(raw->SharedMaterial()->GetTexture("_MainTex").path, "Skins/Gold");
}

}  // namespace
}  // namespace engine::testing
