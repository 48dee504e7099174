#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/AdMediation.h"
#include "sdk/Analytics.h"
#include "sdk/Prompts.h"
#include "sdk/PublisherBridge.h"

namespace {

using Json = nlohmann::json;

/// A fresh data folder for each test.
class PlatformTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so two tests of this fixture don't share
        // files even when they run in parallel processes.
        folder =
            std::filesystem::temp_directory_path() /
            ("redoubt-sdk-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A file that can't be opened gives an empty string, so a missing trace shows up as a wrong
    // line count.
    std::string FileText(const char* name) const {
        std::ifstream in(folder / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Json::parse throws on a malformed or blank line, which fails the test. The newline that ends
    // the file adds no extra entry, because getline stops there.
    std::vector<Json> FileLines(const char* name) const {
        std::vector<Json> lines;
        std::istringstream in(FileText(name));
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
        return lines;
    }

    std::filesystem::path folder;
};

TEST_F(PlatformTraceTest, AnalyticsRecordsEachCallInOrderWithoutTheKey) {
    const std::string key = "5f1c9a0e-secret-application-key";
    {
        // The inner scope destroys this instance before the same file is opened again, so the
        // second one appends after finished output.
        sdk::Analytics analytics(folder);
        analytics.Start(key, "official");
        analytics.SetUserLevel(7);
        analytics.LogEvent("gt_start_play", {{"ectype_id", "3"}, {"ectype_type", "休闲模式"}});
        analytics.LogEvent("gt_heartbeat");
    }
    sdk::Analytics reopened(folder);  // a second run appends
    reopened.LogEvent("gt_late");

    EXPECT_EQ(FileText("analytics.jsonl").find(key), std::string::npos);
    auto lines = FileLines("analytics.jsonl");
    // Four calls from the first instance plus gt_late from the second. Had reopening truncated the
    // file, only one line would remain.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(
        lines[0],
        (Json{{"call", "start"}, {"appKey", sdk::Analytics::KeyFingerprint(key)}, {"channel", "official"}}));
    EXPECT_EQ(lines[1], Json::parse(R"({"call": "userLevel", "level": 7})"));
    EXPECT_EQ(lines[2]["name"], "gt_start_play");
    EXPECT_EQ(lines[2]["params"], Json::parse(R"({"ectype_id": "3", "ectype_type": "休闲模式"})"));
    // An event without parameters still records an empty object; an absent key would read as null
    // and fail here.
    EXPECT_EQ(lines[3]["params"], Json::object());
    EXPECT_EQ(lines[4]["started"], false);  // the reopened SDK was never started
    EXPECT_NE(sdk::Analytics::KeyFingerprint(key), sdk::Analytics::KeyFingerprint(key + "x"));
}

TEST_F(PlatformTraceTest, AnalyticsDebugLogWritesEachEventToTheLog) {
    sdk::Analytics analytics({});
    // The capture starts before the quiet event, so a line logged while debug output is off would
    // raise the count above one.
    engine::LogCapture capture;
    analytics.LogEvent("quiet");
    analytics.SetDebugLog(true);
    analytics.LogEvent("loud", {{"a", "1"}});
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("loud"), std::string::npos);
    // Turning the debug log on is itself recorded, between the two events.
    EXPECT_EQ(analytics.Lines().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(folder / "analytics.jsonl"));
}

TEST_F(PlatformTraceTest, BridgeRecordsCallsAndAnswersConfigFromSettings) {
    sdk::SdkSettings settings;
    settings.config["ads_interstitial_time"] = "45";
    sdk::PublisherBridge bridge(folder, settings);
    bridge.Call("onGameReady");
    bridge.Call("setCustomHeader", {3, 12, 2});
    bridge.Call("logEvent", {std::string("gt_x"), std::string(R"({"score":7})")});
    EXPECT_EQ(bridge.GetConfigVersion("ads_interstitial_time", "30"), "45");
    // This key is not in the settings, so the caller's default comes back. The key above is set,
    // and its "45" wins over the default "30".
    EXPECT_EQ(bridge.GetConfigVersion("cfg_ver", "A"), "A");
    EXPECT_FALSE(bridge.Query("isRewardedVideoAvailable"));  // no ad stand-in attached

    auto lines = FileLines("bridge.jsonl");
    // Three calls, two config lookups and one query. Lookups and queries also store their result.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], Json::parse(R"({"method": "onGameReady", "args": []})"));
    EXPECT_EQ(lines[1], Json::parse(R"({"method": "setCustomHeader", "args": [3, 12, 2]})"));
    // A JSON payload passed as a string stays a string with its quotes escaped; it is not nested
    // as an object.
    EXPECT_EQ(lines[2]["args"], Json::parse(R"(["gt_x", "{\"score\":7}"])"));
    EXPECT_EQ(lines[3], Json::parse(R"({"method": "getConfigVersion", "args": ["ads_interstitial_time", "30"],
                                        "result": "45"})"));
    EXPECT_EQ(lines[4]["result"], "A");
    EXPECT_EQ(lines[5],
              Json::parse(R"({"method": "isRewardedVideoAvailable", "args": [], "result": false})"));
}

TEST_F(PlatformTraceTest, BridgeServesTheAdMethodsThroughTheAdStandIn) {
    std::vector<sdk::PlatformMessage> received;
    sdk::PublisherBridge bridge(folder, {});
    bridge.SetMessageHandler([&](const sdk::PlatformMessage& m) { received.push_back(m); });
    // The two objects refer to each other: ad messages go out through the bridge, and the bridge
    // sends ad methods to the attached object. The callback holds references to the bridge and,
    // through its handler, to the received list, so both are declared before the ads and outlive
    // them.
    sdk::AdMediation ads({}, [&bridge](const sdk::PlatformMessage& m) { bridge.Deliver(m); });
    bridge.AttachAds(&ads);

    EXPECT_TRUE(bridge.Query("isRewardedVideoAvailable"));
    bridge.Call("loadInterstitial");
    // Time moves only through Update, so the interstitial becomes ready here and its Ready message
    // is the first one received.
    ads.Update(1.0);
    EXPECT_TRUE(bridge.Query("isInterstitialReady"));
    bridge.Call("showRewardedVideo", {std::string("1")});
    ads.Update(2.0);
    // One Ready message from the load, then five more by the end of the rewarded video, the last
    // being Close.
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0], sdk::ProtocolMessage("OnInterstitalVideoEvent", "Ready"));
    EXPECT_EQ(received.back(), sdk::ProtocolMessage("OnRewardVideoEvent", "Close"));
    EXPECT_EQ(Json::parse(received.back().argument),
              Json::parse(R"({"method":"OnRewardVideoEvent","params":"Close"})"));
}

TEST_F(PlatformTraceTest, IncomingMessagesWaitForTheHandlerAndKeepTheirOrder) {
    sdk::PublisherBridge bridge({}, {});
    std::vector<std::string> received;
    bridge.DeliverJson(R"({"method":"requestIDFA","params":"1"})");
    bridge.Deliver({"onBannerAdLoaded", ""});
    // Setting the handler hands over the two waiting messages, oldest first; the next one arrives
    // directly.
    bridge.SetMessageHandler(
        [&](const sdk::PlatformMessage& m) { received.push_back(m.method + " " + m.argument); });
    bridge.DeliverJson("not json");  // the stand-in passes what it is given; judging it is the game's part
    // DeliverJson passes its raw text as the argument of OnMessage, while Deliver keeps the given
    // method. The trailing space in the second entry comes from its empty argument.
    EXPECT_EQ(received, (std::vector<std::string>{"OnMessage {\"method\":\"requestIDFA\",\"params\":\"1\"}",
                                                  "onBannerAdLoaded ", "OnMessage not json"}));
    EXPECT_TRUE(bridge.Lines().empty());  // incoming messages are not outgoing calls
}

TEST_F(PlatformTraceTest, PromptsAnswerAsSetAndAreRecorded) {
    sdk::Prompts prompts(folder, {});
    const std::pair<const char*, sdk::RatingAnswer> answers[] = {{"rated", sdk::RatingAnswer::Rated},
                                                                 {"later", sdk::RatingAnswer::Later},
                                                                 {"dismissed", sdk::RatingAnswer::Dismissed}};
    for (const auto& [text, answer] : answers) {
        // Settings are changed on the live object, and the next prompt must already use the new
        // value.
        prompts.Settings().rating = text;
        EXPECT_EQ(prompts.ShowRating(), answer) << text;
    }
    EXPECT_TRUE(prompts.ShowConsent("privacy"));
    prompts.Settings().consent = false;
    EXPECT_FALSE(prompts.ShowConsent("tracking"));
    prompts.ViewUri("market://details?id=com.example");
    auto lines = FileLines("prompts.jsonl");
    // Indexes 0 to 2 are the ratings, 3 and 4 the consents, and 5 the opened address.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], Json::parse(R"({"prompt": "view", "uri": "market://details?id=com.example"})"));
    EXPECT_EQ(lines[2], Json::parse(R"({"prompt": "rating", "answer": "dismissed"})"));
    EXPECT_EQ(lines[4], Json::parse(R"({"prompt": "consent", "kind": "tracking", "accepted": false})"));
}

}  // namespace
