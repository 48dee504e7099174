/*
 * Checks that texts and images are swapped for the current language, through direct Extensions
 * calls and through the language components. The fixture writes small text and image tables,
 * switches to English and syncs, so lookups find the fourth column of a row. A current FrameLoop
 * holds the nodes, and the component test steps it once to let the components run. The last test
 * needs none of this and checks exact float comparison.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Extensions.h"
#include "game/data/TextLanguage.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

// Tables in English, a scene to hold widgets, and a loaded English atlas holding one sprite.
class LocalisationTest : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        Write(
            "Datas/texts",
            R"({"开始": ["开始", "スタート", "시작", "Start"], "商店": ["商店", "ショップ", "상점", "Shop"]})");
        Write("Datas/images", R"({"img_logo": ["img_logo_cn", "img_logo_jp", "img_logo_kr", "img_logo_en"],
                                  "img_gone": ["g_cn", "g_jp", "g_kr", "g_en"]})");
        std::filesystem::create_directories(root_ / "UIAssets/LangENAtals");
        // An empty file is enough, because the tests look only at the sprite's name.
        std::ofstream(root_ / "UIAssets/LangENAtals/img_logo_en.png");
        // The atlas file was created without Write, so the cache has to be cleared by hand before
        // the sync looks for it.
        engine::Resources::ClearCache();
        GameDataManager::InitLanguages();
        // The language is chosen before SyncLanguages, so that the sync works for English.
        GameDataManager::GameLanguage = GameLanguage::EN;
        GameDataManager::SyncLanguages();
        loop_ = std::make_unique<engine::FrameLoop>();
        loop_->MakeCurrent();
    }
    void TearDown() override {
        // The loop goes first, while the data set and its folder still exist.
        loop_.reset();
        DataSetFixture::TearDown();
    }

    static std::shared_ptr<const engine::Sprite> Sprite(const std::string& name) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = name;
        return sprite;
    }

    std::unique_ptr<engine::FrameLoop> loop_;
};

// The label sits below an inactive node, so a walk that visits active nodes only would leave it in
// Chinese. A text without a row comes back unchanged.
TEST_F(LocalisationTest, TreeLocalisationReachesInactiveTexts) {
    engine::Node* panel = engine::Node::Create("Panel");
    engine::Node* hidden = engine::Node::Create("Hidden", panel);
    hidden->SetActive(false);
    auto* shown = panel->AddComponent<engine::Text>();
    auto* inactive = engine::Node::Create("Label", hidden)->AddComponent<engine::Text>();
    shown->SetText("开始");
    inactive->SetText("商店");

    Extensions::ToLocale(*panel);
    EXPECT_EQ(shown->GetText(), "Start");
    EXPECT_EQ(inactive->GetText(), "Shop");
    EXPECT_EQ(Extensions::ToLocale("没有的"), "没有的");
}

// Three outcomes: a row with a sprite in the atlas swaps it, a row whose sprite is missing clears
// the image, and a name without a row keeps the very same sprite pointer.
TEST_F(LocalisationTest, ImagesSwapToTheLanguageAtlasSprite) {
    auto* logo = engine::Node::Create("Logo")->AddComponent<engine::Image>();
    auto* gone = engine::Node::Create("Gone")->AddComponent<engine::Image>();
    auto* plain = engine::Node::Create("Plain")->AddComponent<engine::Image>();
    logo->SetSprite(Sprite("img_logo"));
    gone->SetSprite(Sprite("img_gone"));
    auto keep = Sprite("img_plain");
    plain->SetSprite(keep);

    Extensions::ToLocale(*logo);
    Extensions::ToLocale(*gone);
    Extensions::ToLocale(*plain);
    ASSERT_NE(logo->GetSprite(), nullptr);
    EXPECT_EQ(logo->GetSprite()->name, "img_logo_en");
    EXPECT_EQ(gone->GetSprite(), nullptr);  // the atlas lacks "g_en": the image shows none
    EXPECT_EQ(plain->GetSprite(), keep);

    // Without an atlas a renamed sprite stays as it was.
    GameDataManager::langAtlas.reset();
    auto original = Sprite("img_logo");
    EXPECT_EQ(Extensions::GetLocale(original), original);
}

// Adding the component changes nothing yet; the text is still the source text until the first
// Step.
TEST_F(LocalisationTest, LanguageComponentsLocaliseOnTheirFirstFrame) {
    engine::Node* node = engine::Node::Create("Title");
    auto* text = node->AddComponent<engine::Text>();
    text->SetText("开始");
    node->AddComponent<TextLanguage>();
    engine::Node* icon = engine::Node::Create("Icon");
    auto* image = icon->AddComponent<engine::Image>();
    image->SetSprite(Sprite("img_logo"));
    icon->AddComponent<ImageLanguage>();
    EXPECT_EQ(text->GetText(), "开始");

    loop_->Step();
    EXPECT_EQ(text->GetText(), "Start");
    EXPECT_EQ(image->GetSprite()->name, "img_logo_en");
}

// There is no tolerance: 1 + 1e-7 rounds to the next float above 1 and already counts as
// different.
TEST(ExtensionsTest, ApproximatelyMeansEqual) {
    EXPECT_TRUE(Extensions::Approximately(1.0f, 1.0f));
    EXPECT_FALSE(Extensions::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Extensions::Approximately(0.0f, 1e-30f));
    EXPECT_TRUE(Extensions::Approximately(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3)));
    EXPECT_FALSE(Extensions::Approximately(glm::vec4(1, 2, 3, 4), glm::vec4(1, 2, 3, 4.5f)));
}

}  // namespace
}  // namespace game::test
