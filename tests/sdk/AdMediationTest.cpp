/*
 * Drives sdk::AdMediation through rewarded, interstitial and banner requests and checks which
 * messages reach its sink, in which order and when. A request plays out as timed steps, and time
 * passes only through Update, which takes the seconds since the last call. The fixture's sink
 * collects the messages and the threads they came on, so a test configures the settings, makes the
 * object, requests an ad, steps time and compares the list. The last test brings its own sink, to
 * make a request from inside a callback.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "sdk/AdMediation.h"

namespace {

/// The messages an ad stand-in delivered, written as "method" or "method:params" for protocol messages.
class AdMediationTest : public ::testing::Test {
protected:
    // The sink captures the fixture, so the returned object must not outlive it. Each test keeps
    // it as a local variable.
    sdk::AdMediation Make(sdk::SdkSettings settings = {}) {
        return sdk::AdMediation(std::move(settings), [this](const sdk::PlatformMessage& m) {
            // The sink may be called from another thread, so both lists are filled under the lock.
            std::lock_guard lock(mutex);
            threads.push_back(std::this_thread::get_id());
            // Protocol messages arrive as JSON with a method and a string of params, and are
            // stored joined, for example "OnRewardVideoEvent:Show".
            if (m.method == "OnMessage") {
                auto json = nlohmann::json::parse(m.argument);
                received.push_back(json["method"].get<std::string>() + ":" +
                                   json["params"].get<std::string>());
            } else {
                received.push_back(m.method);
            }
        });
    }

    std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
};

TEST_F(AdMediationTest, RewardedVideoPlaysItsStepsAfterTheirDelays) {
    sdk::SdkSettings settings;
    // Each delay counts from the step before it: opened and started fall at 0.5, ended and
    // rewarded at 1.5, closed at 2.0.
    settings.rewarded.steps = {
        {"opened", 0.5}, {"started", 0.0}, {"ended", 1.0}, {"rewarded", 0.0}, {"closed", 0.5}};
    auto ads = Make(settings);
    ASSERT_TRUE(ads.IsRewardedVideoAvailable());
    ads.ShowRewardedVideo();
    ads.Update(0.0);
    EXPECT_TRUE(received.empty());
    ads.Update(0.5);
    EXPECT_EQ(received, (std::vector<std::string>{"OnRewardVideoEvent:Show", "onRewardedVideoAdStarted"}));
    ads.Update(1.0);
    // The time is now 1.99, so the closing step still waits. The next 0.01 makes it due.
    ads.Update(0.49);
    EXPECT_EQ(received.size(), 4u);
    ads.Update(0.01);
    EXPECT_EQ(received, (std::vector<std::string>{"OnRewardVideoEvent:Show", "onRewardedVideoAdStarted",
                                                  "OnRewardVideoEvent:Complete", "OnRewardVideoEvent:Reward",
                                                  "OnRewardVideoEvent:Close"}));
    EXPECT_EQ(ads.Pending(), 0u);
}

TEST_F(AdMediationTest, RewardedFailureModes) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*configure)(sdk::SdkSettings&);
        bool available;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no fill",
         [](sdk::SdkSettings& s) { s.rewarded.fill = false; },
         false,
         {"OnRewardVideoEvent:Error"}},
        {"show fails",
         [](sdk::SdkSettings& s) { s.rewarded.showFails = true; },
         true,
         {"OnRewardVideoEvent:Error"}},
        {"closed without reward",
         [](sdk::SdkSettings& s) { s.rewarded.reward = "none"; },
         true,
         {"OnRewardVideoEvent:Show", "onRewardedVideoAdStarted", "OnRewardVideoEvent:Complete",
          "OnRewardVideoEvent:Close"}},
        {"reward after close",
         [](sdk::SdkSettings& s) { s.rewarded.reward = "after_close"; },
         true,
         {"OnRewardVideoEvent:Show", "onRewardedVideoAdStarted", "OnRewardVideoEvent:Complete",
          "OnRewardVideoEvent:Close", "OnRewardVideoEvent:Reward"}},
        {"close before reward in one frame",
         [](sdk::SdkSettings& s) {
             // Closed and rewarded both fall at 0.2 and arrive in the same Update, in the order of
             // the list.
             s.rewarded.steps = {{"opened", 0.1}, {"closed", 0.1}, {"rewarded", 0.0}};
         },
         true,
         {"OnRewardVideoEvent:Show", "OnRewardVideoEvent:Close", "OnRewardVideoEvent:Reward"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the messages of the case before must go first.
        received.clear();
        sdk::SdkSettings settings;
        c.configure(settings);
        auto ads = Make(settings);
        EXPECT_EQ(ads.IsRewardedVideoAvailable(), c.available);
        ads.ShowRewardedVideo();
        // A hundred frames of 0.05 make 5 seconds, enough for every case to play out.
        for (int frame = 0; frame < 100; ++frame) ads.Update(0.05);
        EXPECT_EQ(received, c.expected);
    }
}

TEST_F(AdMediationTest, RewardAfterCloseComesInALaterFrame) {
    sdk::SdkSettings settings;
    settings.rewarded.reward = "after_close";
    settings.rewarded.steps = {{"closed", 1.0}, {"rewarded", 0.0}};
    auto ads = Make(settings);
    ads.ShowRewardedVideo();
    ads.Update(1.0);
    EXPECT_EQ(received, (std::vector<std::string>{"OnRewardVideoEvent:Close"}));
    // The reward has no delay of its own, yet in this mode it waits for the Update after the
    // close.
    ads.Update(0.02);
    EXPECT_EQ(received.back(), "OnRewardVideoEvent:Reward");
}

TEST_F(AdMediationTest, InterstitialLoadsShowsAndMustBeReloaded) {
    sdk::SdkSettings settings;
    settings.interstitial.click = true;
    auto ads = Make(settings);
    ads.ShowInterstitial();  // nothing loaded yet
    ads.LoadInterstitial();
    ads.LoadInterstitial();  // a load in flight is not doubled
    ads.Update(0.0);
    EXPECT_EQ(received, (std::vector<std::string>{"OnInterstitalVideoEvent:Error"}));
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.Update(0.5);
    EXPECT_TRUE(ads.IsInterstitialReady());
    ads.ShowInterstitial();
    // Showing uses up the loaded ad at once, before any message is delivered.
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.Update(0.1);
    ads.Update(0.1);
    // A single Ready confirms that the second load request was ignored while the first was
    // running.
    EXPECT_EQ(received,
              (std::vector<std::string>{"OnInterstitalVideoEvent:Error", "OnInterstitalVideoEvent:Ready",
                                        "onInterstitialAdOpened", "OnInterstitalVideoEvent:Click",
                                        "OnInterstitalVideoEvent:Close"}));
    EXPECT_FALSE(ads.IsInterstitialReady());
}

TEST_F(AdMediationTest, LoadsWithoutFillFailAndMayBeRetried) {
    sdk::SdkSettings settings;
    settings.interstitial.fill = false;
    settings.banner.fill = false;
    auto ads = Make(settings);
    ads.LoadInterstitial();
    ads.LoadBanner();
    ads.Update(0.5);
    EXPECT_EQ(received, (std::vector<std::string>{"OnInterstitalVideoEvent:Error", "OnBannerEvent:Error"}));
    EXPECT_FALSE(ads.IsInterstitialReady());
    // Settings gives access to the live settings, so the change applies to the next load without a
    // new object.
    ads.Settings().interstitial.fill = true;
    ads.Settings().banner.fill = true;
    ads.LoadInterstitial();
    ads.LoadBanner();
    ads.Update(0.5);
    EXPECT_TRUE(ads.IsInterstitialReady());
    EXPECT_EQ(received.back(), "onBannerAdLoaded");
}

TEST_F(AdMediationTest, CallbacksFromAnotherThreadReallyComeFromOne) {
    sdk::SdkSettings settings;
    settings.callbacksFromThread = true;
    auto ads = Make(settings);
    ads.ShowRewardedVideo();
    ads.LoadBanner();
    for (int frame = 0; frame < 40; ++frame) ads.Update(0.05);
    // Five messages come from the rewarded video and one from the banner.
    ASSERT_EQ(received.size(), 6u);
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(AdMediationTest, ASinkMayRequestTheNextAdWhileBeingCalled) {
    // The sink is built before the object it has to call, so it goes through this pointer, which
    // is set before the first ad is shown.
    sdk::AdMediation* self = nullptr;
    int closes = 0;
    sdk::AdMediation ads({}, [&](const sdk::PlatformMessage& m) {
        // Only the first close requests another ad. Without that limit every close would start a
        // new video.
        if (m.argument.find("Close") != std::string::npos && ++closes == 1) self->ShowRewardedVideo();
    });
    self = &ads;
    ads.ShowRewardedVideo();
    // Sixty frames of 0.05 make 3 seconds, enough for both videos one after the other.
    for (int frame = 0; frame < 60; ++frame) ads.Update(0.05);
    EXPECT_EQ(closes, 2);
}

}  // namespace
