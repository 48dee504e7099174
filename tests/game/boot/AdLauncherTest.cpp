/*
 * Runs the launcher's ad flows one frame at a time and checks which calls reach the platform
 * bridge and when the game's listener runs. The launcher, the ad event receiver, the static data
 * and the last interstitial time are shared by the whole process, so SetUp and TearDown put them
 * back around each test. A test may call Platform again with its own settings, then acts on the
 * launcher and lets answers arrive through Steps. Results are read from Calls, from the journal
 * and from the loading flag.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/scene/Node.h"
#include "game/boot/GameLauncher.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/Texts.h"
#include "game/core/TimerDelay.h"
#include "game/core/ads/AdSdkEvents.h"
#include "game/data/StaticDatas.h"
#include "sdk/Activity.h"
#include "sdk/AdMediation.h"
#include "sdk/PlatformMessage.h"
#include "sdk/PublisherBridge.h"
#include "tests/game/ScratchApp.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using Json = nlohmann::json;

/// The launcher as the ad flows' host, over the stand-in platform, with interstitials and banners on.
class AdLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticDatas::ResetToDefaults();
        StaticDatas::IsInsterstitial = true;
        StaticDatas::IsBanner = true;
        StaticDatas::InsterstialInterval = 120.0f;
        Platform({});
        // TearDown leaves this static alone, so a show in an earlier test would otherwise shift
        // when the next one is due.
        GameHelper::lastInterstitialTime = 0.0f;
        engine::Node::Create("Dispatcher")->AddComponent<Utils::MainThreadDispatcher>();
        EventDispatcher::AddEventListener<bool>(Texts::EventShowLoading, token,
                                                [this](bool show) { loading = show; });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be removed before the fixture is
        // destroyed.
        EventDispatcher::RemoveEventListener<bool>(Texts::EventShowLoading, token);
        GameLauncher::ResetForTests();
        AdSdkEvents::ResetForTests();
        StaticDatas::ResetToDefaults();
        TimerDelay::SetHost(nullptr);
    }
    /// A fresh platform and receiver, then the launcher's first frame.
    void Platform(sdk::SdkSettings settings) {
        // The new activity starts with an empty bridge record, so Calls and Count cover only what
        // follows the latest Platform call. Launcher().Start() is left to the tests.
        sdk::Activity::Reset({}, std::move(settings));
        AdSdkEvents::ResetForTests();
        GameLauncher::ResetForTests();
        AdSdkHost::Install(&GameLauncher::Instance());
        engine::Node::Create("Receiver")->AddComponent<AdSdkEvents>();
    }
    GameLauncher& Launcher() { return GameLauncher::Instance(); }
    // The tests rely on 60 frames per second of game time: Steps(30) is half a second.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) app.Step();
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> methods;
        for (const auto& line : sdk::Activity::Current().Bridge().Lines()) {
            std::string method = Json::parse(line)["method"];
            // These three are not ad requests; leaving them out lets the tests state the exact
            // sequence of ad calls.
            if (method != "logEvent" && method != "setCustomHeader" && method != "onGameReady")
                methods.push_back(method);
        }
        return methods;
    }
    int Count(const std::string& method) const {
        int count = 0;
        for (const auto& call : Calls()) count += call == method;
        return count;
    }
    void Interstitial() {
        // The listener is the game's way to go on, so a journal entry marks when play may
        // continue, with or without an ad shown.
        GameHelper::PlayInterstitialAd([this] { journal.push_back("listener"); },
                                       Texts::VideoParameterManySucceedLevel, 3);
    }

    // Must stay above app, which is initialised from it; members are built in declaration order.
    test::ScratchApp scratch;
    engine::App& app = *scratch.app;
    EventToken token;
    bool loading = false;
    std::vector<std::string> journal;
};

TEST_F(AdLauncherTest, TheFirstFrameSubscribesAndPreloadsOnceTheIdentifierIsAnswered) {
    Launcher().Start();
    EXPECT_EQ(AdSdkEvents::onInterstitialAdClosedEvent.Count(), 1u);
    EXPECT_EQ(AdSdkEvents::onInterstitialAdLoadFailedEvent.Count(), 1u);
    EXPECT_FALSE(Launcher().preloadedAds);
    EXPECT_TRUE(Calls().empty()) << "nothing loads before the platform answers";

    sdk::Activity::Current().Bridge().Deliver(sdk::ProtocolMessage("requestIDFA", "authorized"));
    Steps(2);
    EXPECT_TRUE(Launcher().preloadedAds);
    EXPECT_THAT(Calls(), ElementsAre("loadInterstitial", "loadRewardedVideo", "loadBanner"));
    sdk::Activity::Current().Bridge().Deliver(sdk::ProtocolMessage("requestIDFA", "authorized"));
    Steps(2);
    EXPECT_THAT(Calls(),
                ElementsAre("loadInterstitial", "loadRewardedVideo", "loadBanner", "loadRewardedVideo"))
        << "a second answer loads a video again, the interstitial and the banner once only";

    // Answered before the first frame: the first frame preloads.
    Platform({});
    // Set between Platform, which resets AdSdkEvents, and Start, which reads it. No Steps follow,
    // because Start itself makes the three calls.
    AdSdkEvents::requestedIDFA = true;
    Launcher().Start();
    EXPECT_THAT(Calls(), ElementsAre("loadInterstitial", "loadRewardedVideo", "loadBanner"));
}

TEST_F(AdLauncherTest, PreloadsHonourTheSwitchesAndRunOnce) {
    StaticDatas::IsBanner = false;
    StaticDatas::IsInsterstitial = false;
    Launcher().PreloadBanner();
    Launcher().PreloadInsterstitial();
    EXPECT_TRUE(Calls().empty());
    StaticDatas::IsBanner = true;
    // The attempts blocked by the switch did not use up the single preload: the first call here
    // loads, the second does nothing.
    Launcher().PreloadBanner();
    Launcher().PreloadBanner();
    EXPECT_THAT(Calls(), ElementsAre("loadBanner"));
}

TEST_F(AdLauncherTest, AnInterstitialIsShownOnlyWhenDueAndReadyAndReloadsAfterItsClose) {
    sdk::SdkSettings settings;
    // Makes the shown ad get clicked too, so the clicked listener is also used before the
    // single-shot check.
    settings.interstitial.click = true;
    Platform(settings);
    Launcher().Start();
    Launcher().PreloadInsterstitial();
    Steps(40);  // loaded

    GameHelper::lastInterstitialTime = GameHelper::GameTime() - 10.0f;
    Interstitial();
    EXPECT_THAT(journal, ElementsAre("listener")) << "10 s after the last with an interval of 120";
    EXPECT_EQ(Count("showInterstitial"), 0);

    journal.clear();
    GameHelper::lastInterstitialTime = GameHelper::GameTime() - 130.0f;
    Interstitial();
    EXPECT_EQ(Count("showInterstitial"), 1);
    // The interval counts from the moment of showing, not from the close.
    EXPECT_EQ(GameHelper::lastInterstitialTime, GameHelper::GameTime());
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(loading);
    Steps(30);  // opened, clicked, closed
    EXPECT_THAT(journal, ElementsAre("listener"));
    EXPECT_FALSE(loading);
    EXPECT_FALSE(Launcher().OnInterstitialEndListener || Launcher().OnInterstitialShowListener ||
                 Launcher().OnInterstitialAdClickedListener)
        << "every listener is single-shot";
    EXPECT_EQ(Count("loadInterstitial"), 1);
    // The close came somewhere in the previous 30 frames, so 62 more cover a full 60-frame second
    // even if it came on the last of them.
    Steps(62);
    EXPECT_EQ(Count("loadInterstitial"), 2) << "reloaded a second of game time after the close";
}

TEST_F(AdLauncherTest, AFailedLoadIsRetriedAfterFiveSecondsAndAnUnreadyInterstitialRunsTheListenerAtOnce) {
    sdk::SdkSettings settings;
    settings.interstitial.fill = false;
    Platform(settings);
    Launcher().Start();
    Launcher().PreloadInsterstitial();
    Steps(40);
    // Long overdue against the interval of 120, so only the missing ad can keep it from being
    // shown.
    GameHelper::lastInterstitialTime = -1000.0f;
    Interstitial();
    EXPECT_THAT(journal, ElementsAre("listener"));
    EXPECT_FALSE(loading);
    EXPECT_EQ(Count("showInterstitial"), 0);
    // The load fails at about frame 30 and the retry is due 300 frames later, near frame 330. 40 +
    // 280 = 320 frames is just short of it; the 30 below reach 350.
    Steps(60 * 5 - 20);  // the failure came at 0.5 s
    EXPECT_EQ(Count("loadInterstitial"), 1);
    Steps(30);
    EXPECT_EQ(Count("loadInterstitial"), 2);
}

TEST_F(AdLauncherTest, ThePlatformSetsTheIntervalWhenItAnswersAWholeNumber) {
    // The whole text must be an integer: "45s" and "2.5" begin with digits but leave 120 in place.
    // The empty entry stands for a key that is not configured.
    for (const auto& [answer, interval] : std::vector<std::pair<std::string, float>>{
             {"30", 30.0f}, {"", 120.0f}, {"45s", 120.0f}, {"2.5", 120.0f}}) {
        sdk::SdkSettings settings;
        if (!answer.empty()) settings.config["ads_interstitial_time"] = answer;
        Platform(settings);
        // Platform does not touch StaticDatas, so without this the 30 from the first case would
        // carry over into the others.
        StaticDatas::InsterstialInterval = 120.0f;
        Interstitial();
        EXPECT_EQ(StaticDatas::InsterstialInterval, interval) << answer;
    }
}

}  // namespace
}  // namespace game
