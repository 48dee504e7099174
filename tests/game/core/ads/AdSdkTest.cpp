/*
 * Checks that the shared ad agent hands its operations and queries to the current platform. Each
 * test begins with a fresh platform, calls the agent, and compares either the bridge's trace or
 * the answers. The agent itself lives on from test to test while platforms are replaced under it,
 * so it must look up the current one at each use.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/ads/AdSdk.h"
#include "sdk/Activity.h"
#include "sdk/PublisherBridge.h"

namespace game {
namespace {

using Json = nlohmann::json;

/// A fresh stand-in platform, traced in memory.
class AdSdkTest : public ::testing::Test {
protected:
    void SetUp() override { Reset({}); }
    void Reset(sdk::SdkSettings settings) { sdk::Activity::Reset({}, std::move(settings)); }

    static std::vector<Json> Lines() {
        std::vector<Json> lines;
        for (const auto& line : sdk::Activity::Current().Bridge().Lines()) lines.push_back(Json::parse(line));
        return lines;
    }
};

TEST_F(AdSdkTest, TheAgentIsMadeOnceAndSaysSo) {
    // Whatever ran before in this process, a second use makes nothing new.
    AdSdkIAgent& first = AdSdk::Agent();
    // Capturing starts after the first Agent() call, which may itself construct the agent and log,
    // depending on which tests ran before.
    engine::LogCapture log;
    AdSdkIAgent& second = AdSdk::Agent();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(log.Count(engine::LogLevel::Debug), 0u);
    // Constructing one directly does log a line, which shows that the silence above means no
    // second agent was made.
    AndroidAgent made;
    EXPECT_EQ(log.Count(engine::LogLevel::Debug), 1u);
    EXPECT_TRUE(log.Contains("AndroidAgent ctr", engine::LogLevel::Debug));
}

TEST_F(AdSdkTest, OperationsCallThePlatformMethodOfTheSameNameWithTheirArguments) {
    AdSdkIAgent& agent = AdSdk::Agent();
    agent.onApplicationPause(true);  // not passed on
    agent.onGameReady();
    agent.loadRewardedVideo();
    agent.showRewardedVideo("3");  // the placement stays behind
    agent.loadInterstitial();
    agent.loadBanner();
    agent.logEvent("gt_ad_show", R"({"ad_type":"激励视频"})");
    agent.setCustomHeader(12, 4, 7);
    agent.doLogin();
    // Nine calls leave eight lines, as the pause is not forwarded. The comparison covers order
    // too, and the event's JSON must arrive as one unparsed string.
    const std::vector<Json> expected = {
        {{"method", "onGameReady"}, {"args", Json::array()}},
        {{"method", "loadRewardedVideo"}, {"args", Json::array()}},
        {{"method", "showRewardedVideo"}, {"args", Json::array()}},
        {{"method", "loadInterstitial"}, {"args", Json::array()}},
        {{"method", "loadBanner"}, {"args", Json::array()}},
        {{"method", "logEvent"}, {"args", {"gt_ad_show", R"({"ad_type":"激励视频"})"}}},
        {{"method", "setCustomHeader"}, {"args", {12, 4, 7}}},
        {{"method", "doLogin"}, {"args", Json::array()}},
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(AdSdkTest, QueriesAnswerFromThePlatform) {
    sdk::SdkSettings settings;
    settings.rewarded.fill = false;
    settings.config["ads_interstitial_time"] = "45";
    Reset(settings);
    AdSdkIAgent& agent = AdSdk::Agent();
    EXPECT_FALSE(agent.isRewardedVideoAvailable());
    EXPECT_FALSE(agent.isInterstitialReady());
    EXPECT_EQ(agent.getConfigVersion("ads_interstitial_time", "120"), "45");
    // This key is not configured, so the second argument comes back as the default.
    EXPECT_EQ(agent.getConfigVersion("cfg_ver", "A"), "A");

    // A platform made afresh is reached by the same agent.
    Reset({});
    agent.loadInterstitial();
    // One second of platform time lets the requested interstitial finish loading; the rewarded
    // video needs no load call here.
    sdk::Activity::Current().Update(1.0);
    EXPECT_TRUE(agent.isRewardedVideoAvailable());
    EXPECT_TRUE(agent.isInterstitialReady());
}

}  // namespace
}  // namespace game
