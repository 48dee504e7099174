/*
 * Checks that ShakeManager holds one pending vibration level, which DoShake passes to the haptics
 * recorder and clears. The level, the menu settings and the recorder are static, so the fixture
 * resets them before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/MenuSettings.h"
#include "game/core/feedback/ShakeManager.h"
#include "sdk/Haptics.h"

namespace game {
namespace {

using sdk::HapticImpact;

class ShakeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MenuSettings::Reset();
        ShakeManager::ShakeType = 0;
        sdk::Haptics::Clear();
    }
    void TearDown() override { MenuSettings::Reset(); }
};

// The light request replaces the heavy one before the tick, and the second DoShake finds nothing
// pending, so four ticks record three impacts.
TEST_F(ShakeManagerTest, EachTickEmitsTheLastRequestOnce) {
    ShakeManager::HeavyShake();
    ShakeManager::LightShake();
    ShakeManager::DoShake();
    ShakeManager::DoShake();
    ShakeManager::MediumShake();
    ShakeManager::DoShake();
    ShakeManager::HeavyShake();
    ShakeManager::DoShake();
    EXPECT_EQ(sdk::Haptics::Recorded(),
              (std::vector<HapticImpact>{HapticImpact::Light, HapticImpact::Medium, HapticImpact::Heavy}));
    EXPECT_EQ(ShakeManager::ShakeType, 0);
}

TEST_F(ShakeManagerTest, WithVibrationOffNothingIsAskedNorEmittedAndThePendingLevelClears) {
    ShakeManager::MediumShake();
    // Switched off after the medium request, so both a pending level and a new request meet the
    // closed switch.
    MenuSettings::enableShake = [] { return false; };
    ShakeManager::HeavyShake();
    EXPECT_EQ(ShakeManager::ShakeType, 2);  // the request made while it was on stays pending
    ShakeManager::DoShake();
    EXPECT_TRUE(sdk::Haptics::Recorded().empty());
    EXPECT_EQ(ShakeManager::ShakeType, 0);
}

}  // namespace
}  // namespace game
