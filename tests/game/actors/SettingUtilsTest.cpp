// The look tuning: the dead zone of nearly straight drags, the defaults built from the screen, and the
// settings store's values (a value of another type reads as the default).

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <vector>

#include "engine/app/App.h"
#include "engine/render/Screen.h"
#include "engine/store/SettingsStore.h"
#include "game/actors/SettingUtils.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

class SettingUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { SettingUtils::ResetDefaultsForTests(); }
    void TearDown() override {
        engine::Screen::Reset();
        SettingUtils::ResetDefaultsForTests();
    }
    ScratchApp app;
};

TEST_F(SettingUtilsTest, ANearlyStraightDragLosesItsSmallComponent) {
    struct Case {
        glm::vec2 drag, expected;
    };
    const std::vector<Case> cases = {
        {{10.0f, 0.5f}, {10.0f, 0.0f}},     // pure yaw
        {{0.5f, 10.0f}, {0.0f, 10.0f}},     // pure pitch
        {{10.0f, 5.0f}, {10.0f, 5.0f}},     // both
        {{10.0f, 0.0f}, {10.0f, 0.0f}},     // a zero component passes unchanged
        {{-1.0f, -10.0f}, {0.0f, -10.0f}},  // the ratio 0.1 itself is dropped
        {{-10.0f, 1.1f}, {-10.0f, 1.1f}},   // just above it is kept
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x << ", " << c.drag.y);
        const glm::vec2 d = SettingUtils::GetDragDelta(c.drag);
        EXPECT_FLOAT_EQ(d.x, c.expected.x);
        EXPECT_FLOAT_EQ(d.y, c.expected.y);
    }
    // Pitch comes first.
    const glm::vec2 angles = SettingUtils::DoDelta2Angle({3.0f, 4.0f}, 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(angles.x, 40.0f);
    EXPECT_FLOAT_EQ(angles.y, 6.0f);
}

TEST_F(SettingUtilsTest, TheDefaultsComeFromTheScreenWidthAndTheStoreOverridesThemOnlyWithFloats) {
    engine::Screen::SetSize(1500, 3000);
    SettingUtils::ResetDefaultsForTests();
    EXPECT_FLOAT_EQ(SettingUtils::GetDefaultPrefsValue("YawAngleRate"), 0.05f);
    EXPECT_FLOAT_EQ(SettingUtils::GetDefaultPrefsValue("PitchAngleRateScoping"), 0.025f);
    EXPECT_FLOAT_EQ(SettingUtils::GetDefaultPrefsValue("FreePerspectiveY"), 50.0f);
    EXPECT_FLOAT_EQ(SettingUtils::GetDefaultPrefsValue("NoSuchKey"), 1.0f);
    EXPECT_FLOAT_EQ(SettingUtils::GetDragLimitAngle(60.0f), 45.0f);
    EXPECT_FLOAT_EQ(SettingUtils::GetDragLimitAngle(-60.0f), -45.0f);

    // Nothing stored: the defaults (the width is read once, when they are built).
    engine::Screen::SetSize(100, 200);
    EXPECT_FLOAT_EQ(SettingUtils::GetPrefsValue("YawAngleRate"), 0.05f);
    EXPECT_FLOAT_EQ(SettingUtils::Delta2Angle({10.0f, 0.0f}).y, 0.5f);
    SettingUtils::Instance().IsScoping = true;
    EXPECT_FLOAT_EQ(SettingUtils::Delta2Angle({10.0f, 0.0f}).y, 0.25f);
    SettingUtils::Instance().IsScoping = false;

    SettingUtils::SetPrefsScale("YawAngleRate", 2.0f);
    EXPECT_FLOAT_EQ(SettingUtils::GetPrefsValue("YawAngleRate"), 0.1f);
    EXPECT_FLOAT_EQ(SettingUtils::GetPrefsScale("YawAngleRate"), 2.0f);

    engine::SettingsStore& store = engine::App::Current()->Settings();
    store.SetString("IgnoreDeltaXOnDrag", "wide");
    EXPECT_FLOAT_EQ(SettingUtils::GetPrefsValue("IgnoreDeltaXOnDrag"), 0.1f) << "not a float: the default";
    store.SetFloat("IgnoreDeltaXOnDrag", 0.6f);
    EXPECT_FLOAT_EQ(SettingUtils::GetDragDelta({5.0f, 10.0f}).x, 0.0f) << "the stored dead zone";
}

}  // namespace
}  // namespace game::test
