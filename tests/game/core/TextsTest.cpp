/*
 * Checks fixed text constants, texts translated on reading, and an image path chosen by language.
 * The translator and the language source are static hooks in Texts, shared by the whole process.
 * The tests that set them put null back at the end, which also drops lambdas that refer to local
 * variables.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/Texts.h"

namespace game {
namespace {

// The rows hold each constant to its exact spelling, whether or not the value repeats the
// constant's name, since code or data that matches on the text would break if it were tidied.
TEST(TextsTest, ValuesThatDifferFromTheirNames) {
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {Texts::EventShowBattleRandomEventPanel, "EventShowBattleRandomEvent"},
        {Texts::EventShowLoading, "EventShowLoading"},
        {Texts::EventStartReloadBulllet, "EventStartReloadBulllet"},
        {Texts::StatisticsEventQuitGameNewUer, "QuitGameNewUser"},
        {Texts::StatisticsEventOnFailed, "OnFailed"},
        {Texts::StatisticsEventShowCommentPanel, "EventShowCommentPanel"},
        {Texts::StatisticsEventVideoRefreshLevelUpReward, "StatisticsEventVideoRefreshLevelUpReward"},
        {Texts::VideoParameterContinueGame, "VideoContinueGame"},
        {Texts::VideoParameterNextWave, "VideoParameterNextWave"},
        {Texts::PPKey_UserLevel, "PPKey_UserLevel"},
        {Texts::SoundPathBtnMenuClose, "Audio/UI_mune_close"},
        {Texts::SpawnPointHead21, "21"},
        {Texts::EquipDropStageSecretMission, "机密任务"},
        {Texts::String_TalentGrowInfo, "{0} <color=#4EFF36>(+{1})</color>"},
    };
    // Compares characters; plain equality on these pointers would compare addresses.
    for (const Case& c : cases) EXPECT_STREQ(c.value, c.expected);
}

TEST(TextsTest, LocalisedTextsFollowTheTranslatorOnEveryRead) {
    // Without a translator the source text is returned as it is, with placeholders such as {0}
    // still in place.
    Texts::SetTranslator(nullptr);
    EXPECT_EQ(Texts::String_OK(), "确定");
    EXPECT_EQ(Texts::String_UnlockBigMapCondition(), "解锁条件\n通关{0}");
    // Captured by reference, so changing it alters the translator's answer without setting a new
    // one. A text cached at the first read would still say OK after the switch to "fr".
    std::string language = "en";
    Texts::SetTranslator(
        [&](const std::string& source) { return source == "确定" && language == "en" ? "OK" : source; });
    EXPECT_EQ(Texts::String_OK(), "OK");
    language = "fr";
    EXPECT_EQ(Texts::String_OK(), "确定");
    // The translator refers to the local language variable and must not outlive it.
    Texts::SetTranslator(nullptr);
}

// Codes 40 and 6 lead to the _CN image, and 10 to the one without a suffix.
TEST(TextsTest, GuideImageFollowsTheSystemLanguage) {
    for (auto [code, path] :
         {std::pair{40, "UIAssets/Guide_btn01_CN"}, std::pair{6, "UIAssets/Guide_btn01_CN"},
          std::pair{10, "UIAssets/Guide_btn01"}}) {
        // The init-capture copies the code into the lambda, because a structured binding cannot be
        // captured directly in C++17.
        Texts::SetLanguageSource([code = code] { return code; });
        EXPECT_EQ(Texts::GuideStepTwoImgGotItPath(), path) << code;
    }
    Texts::SetLanguageSource(nullptr);
}

}  // namespace
}  // namespace game
