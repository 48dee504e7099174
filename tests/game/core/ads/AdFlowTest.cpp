/*
 * Plays rewarded videos through GameHelper against an in-memory platform and checks what comes
 * back to the caller, the game and the analytics trace. A test sets the platform up, starts a
 * video or delivers a message, steps frames so that messages and queued work can run, then reads
 * the journal, the fake host and the recorded calls. The SDK events, the installed host and the
 * event listeners are static state shared by the tests, so the fixture resets them around each
 * one. Two tests at the end cover event subscription and the placement tables without an app.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Node.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/MessageBoxModel.h"
#include "game/core/Texts.h"
#include "game/core/ads/AdSdk.h"
#include "game/core/ads/AdSdkEvents.h"
#include "game/core/ads/AdSdkHost.h"
#include "sdk/Activity.h"
#include "sdk/AdMediation.h"
#include "sdk/Analytics.h"
#include "sdk/PlatformMessage.h"
#include "sdk/PublisherBridge.h"
#include "tests/game/ScratchApp.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using Json = nlohmann::json;

/// The layers above core as the ad flows see them.
class FakeHost : public AdSdkHost {
public:
    int UserLevel() override { return 7; }
    void VideoPause() override {
        paused = true;
        ++pauses;
    }
    void VideoResume() override { paused = false; }
    void PreloadAds() override { ++preloads; }
    bool IsRewardRetry() override { return retry; }
    float RewardRetryWaitTime() override { return 1.0f; }
    float RewardLoadWaitTime() override { return 0.5f; }

    bool paused = false;
    // Not lowered on resume, so a test can tell a game that was paused and resumed (1, with paused
    // false) from one that never was paused (0).
    int pauses = 0;
    int preloads = 0;
    bool retry = true;
};

/// A running application with the stand-in platform (traced in memory), the receiver, a dispatcher and a
/// recorder of the overlay, the message box and the caller's callbacks.
class AdFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the flow see a network whatever the machine has; the offline test replaces this
        // with NotReachable.
        app.Http().SetReachabilityOverride(engine::Reachability::ReachableViaLocalArea);
        sdk::Activity::Reset({}, {});
        // The events are static and outlive the fixture, so a subscription left by an earlier test
        // would otherwise still be called in this one.
        AdSdkEvents::ResetForTests();
        // Only the address of a fixture member is handed over, so TearDown has to install nullptr
        // before the host is destroyed.
        AdSdkHost::Install(&host);
        GameHelper::lastInterstitialTime = 0.0f;
        engine::Node::Create("Dispatcher")->AddComponent<Utils::MainThreadDispatcher>();
        receiver = engine::Node::Create("Receiver")->AddComponent<AdSdkEvents>();
        // The listeners capture this. TearDown removes them under the same token and the same
        // argument types, or a later event would call into a destroyed fixture.
        EventDispatcher::AddEventListener<bool>(Texts::EventShowLoading, token,
                                                [this](bool show) { loading = show; });
        EventDispatcher::AddEventListener<bool, MessageBoxModel>(
            Texts::EventShowMessageBox, token,
            [this](bool, const MessageBoxModel& model) { messages.push_back(model.Content); });
    }
    void TearDown() override {
        EventDispatcher::RemoveEventListener<bool>(Texts::EventShowLoading, token);
        EventDispatcher::RemoveEventListener<bool, MessageBoxModel>(Texts::EventShowMessageBox, token);
        AdSdkHost::Install(nullptr);
        AdSdkEvents::ResetForTests();
    }

    // Returned by reference, so a test changes the running platform itself; make the change before
    // the Video() it is meant for.
    sdk::SdkSettings& Platform() { return sdk::Activity::Current().Ads().Settings(); }
    // Sixty frames make one second of game time, so the 90 of PlayOut last 1.5 seconds.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) app.Step();
    }
    /// Frames enough for every message of a video and the work it queues.
    void PlayOut() { Steps(90); }

    // Writes each callback into the journal as text, so one ElementsAre checks which callbacks
    // ran, how often and in what order. The tag decides the placement; most tests keep the
    // default.
    void Video(const std::string& tag = Texts::VideoParameterReload) {
        GameHelper::PlayRewardVideo(
            [this](const AdPlacement* placement) {
                // A reward that arrives with a placement gets its own text, so the tests expecting
                // plain "reward" also prove that the pointer was null.
                journal.push_back(placement ? "reward placement" : "reward");
            },
            [this] { journal.push_back("end"); },
            [this](const AdError& error) { journal.push_back("fail " + error.ToString()); }, tag, 2);
    }
    // Goes the way of a real platform message: it is delivered to the bridge and reaches the
    // receiver in a later app.Step(), not within this call.
    void Send(const std::string& method, const std::string& params) {
        sdk::Activity::Current().Bridge().Deliver(sdk::ProtocolMessage(method, params));
    }

    /// The names of the events sent to the analytics SDK.
    std::vector<std::string> Sent() const {
        // The trace holds one JSON object per line. Lines whose "call" is something other than
        // "event", or that have none, are skipped, and the order of sending is kept.
        std::vector<std::string> names;
        for (const auto& line : GameHelper::AnalyticsSdk().Lines()) {
            auto json = Json::parse(line);
            if (json.value("call", "") == "event") names.push_back(json["name"]);
        }
        return names;
    }
    int SentCount(const std::string& name) const {
        int count = 0;
        for (const auto& sent : Sent()) count += sent == name;
        return count;
    }
    int BridgeCalls(const std::string& method) const {
        int count = 0;
        // A line without a "method" yields a JSON null, which equals no string and so adds
        // nothing. The count runs over the whole trace, not just the calls since the last check.
        for (const auto& line : sdk::Activity::Current().Bridge().Lines())
            count += Json::parse(line)["method"] == method;
        return count;
    }
    static bool RewardedVideoUnsubscribed() {
        // Covers the six rewarded-video events together. A subscription left on any of them would
        // let the next video call the callbacks of the one before.
        return !AdSdkEvents::onRewardedVideoAdClickedEvent.HasSubscribers() &&
               !AdSdkEvents::onRewardedVideoAdRewardedEvent.HasSubscribers() &&
               !AdSdkEvents::onRewardedVideoAdEndedEvent.HasSubscribers() &&
               !AdSdkEvents::onRewardedVideoAdClosedEvent.HasSubscribers() &&
               !AdSdkEvents::onRewardedVideoAdShowFailedEvent.HasSubscribers() &&
               !AdSdkEvents::onRewardedVideoAdOpenedEvent.HasSubscribers();
    }

    test::ScratchApp scratch;
    // Bound to the app inside scratch, so scratch must stay declared above it: members are
    // initialised in the order of declaration.
    engine::App& app = *scratch.app;
    FakeHost host;
    AdSdkEvents* receiver = nullptr;
    EventToken token;
    bool loading = false;
    std::vector<std::string> messages;
    std::vector<std::string> journal;
};

TEST_F(AdFlowTest, OfflineNothingIsAskedNoCallbackRunsAndTheNetworkMessageShows) {
    app.Http().SetReachabilityOverride(engine::Reachability::NotReachable);
    Video();
    PlayOut();
    EXPECT_TRUE(journal.empty());
    EXPECT_THAT(messages, ElementsAre(Texts::String_CheckNetwork()));
    EXPECT_FALSE(loading);
    EXPECT_EQ(host.pauses, 0);
    EXPECT_TRUE(RewardedVideoUnsubscribed());
    EXPECT_EQ(BridgeCalls("showRewardedVideo"), 0);
    // The click is reported before the network check stops the flow, so it is the one event sent;
    // the request and show events never follow.
    EXPECT_THAT(Sent(), ElementsAre("gt_ad_button_click"));
}

TEST_F(AdFlowTest, WithoutAVideoTheCallerFailsAtOnceAndTheGameResumes) {
    Platform().rewarded.fill = false;
    Video();
    // No frame has been stepped yet, so the failure, the message box, the pause and the resume all
    // happened inside the Video() call.
    EXPECT_THAT(journal, ElementsAre("fail -1 : "));
    EXPECT_THAT(messages, ElementsAre(Texts::String_NoVideoContent()));
    EXPECT_EQ(host.pauses, 1);
    EXPECT_FALSE(host.paused);
    EXPECT_FALSE(loading);
    EXPECT_TRUE(RewardedVideoUnsubscribed());
    // The list stops before "gt_ad_show", since no video was ever shown.
    EXPECT_THAT(Sent(), ElementsAre("gt_ad_button_click", "gt_ad_request", "gt_ad_send"));
}

TEST_F(AdFlowTest, AWatchedVideoEndsThenPaysOnceAndTheGameResumes) {
    Video(Texts::VideoParameterRandomReward);
    // Checked before the first frame: the call itself brings up the loading overlay and pauses the
    // game, without waiting for the platform to open the video.
    EXPECT_TRUE(loading);
    EXPECT_TRUE(host.paused);
    PlayOut();
    // With the platform's default steps the end callback runs twice, while the late-reward orders
    // below, whose only ending step is the close, run it once. Either way the reward comes last,
    // and once.
    EXPECT_THAT(journal, ElementsAre("end", "end", "reward"));
    EXPECT_FALSE(host.paused);
    EXPECT_FALSE(loading);
    EXPECT_TRUE(RewardedVideoUnsubscribed());
    EXPECT_THAT(Sent(), ElementsAre("gt_ad_button_click", "gt_ad_request", "gt_ad_send", "gt_ad_show",
                                    "gt_ad_show_end"));
    // The show carries no placement: the platform is asked plainly.
    EXPECT_EQ(BridgeCalls("showRewardedVideo"), 1);
    for (const auto& line : sdk::Activity::Current().Bridge().Lines())
        if (Json::parse(line)["method"] == "showRewardedVideo") {
            EXPECT_EQ(Json::parse(line)["args"], Json::array());
        }
}

TEST_F(AdFlowTest, AShowFailureFailsTheCallerAndReportsIt) {
    Platform().rewarded.showFails = true;
    Video();
    PlayOut();
    EXPECT_THAT(journal, ElementsAre("fail -1 : "));
    EXPECT_FALSE(host.paused);
    EXPECT_FALSE(loading);
    // Unlike the case with no video to show, a failed show puts up no message box; the caller's
    // failure callback is the only notice.
    EXPECT_TRUE(messages.empty());
    // Both events are sent although the show failed, so their counts alone do not prove that a
    // video was watched.
    EXPECT_EQ(SentCount("gt_ad_show"), 1);
    EXPECT_EQ(SentCount("gt_ad_show_end"), 1);
}

/// The platform's order of a video's last messages, and how many seconds after the close the reward comes.
struct LateReward {
    const char* name;
    // Each delay counts from the step before it. In "NextFrames" the close comes at 0.1 + 0.2 =
    // 0.3 seconds and the reward at 0.6; "Twice" ends at 0.7 seconds, 42 frames in, well inside
    // the 90 of PlayOut.
    std::vector<sdk::RewardedStep> steps;
    // Found by GoogleTest when it prints a parameter, so a failing case shows its name rather than
    // the raw bytes of the struct.
    friend void PrintTo(const LateReward& order, std::ostream* out) { *out << order.name; }
};

// Takes WithParamInterface and not TestWithParam, because AdFlowTest already derives from
// ::testing::Test and a second such base would be ambiguous.
class AdFlowLateRewardTest : public AdFlowTest, public ::testing::WithParamInterface<LateReward> {};

TEST_P(AdFlowLateRewardTest, ARewardAfterTheCloseStillPaysOnceAfterTheEnd) {
    Platform().rewarded.steps = GetParam().steps;
    Video();
    PlayOut();
    // The same journal is expected for all orders, so the second "rewarded" of "Twice" must not
    // pay again.
    EXPECT_THAT(journal, ElementsAre("end", "reward"));
    EXPECT_FALSE(host.paused);
    EXPECT_FALSE(loading);
    EXPECT_EQ(SentCount("gt_ad_show_end"), 1);
    EXPECT_TRUE(RewardedVideoUnsubscribed());
}

// The last argument turns each name into part of the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Orders, AdFlowLateRewardTest,
    ::testing::Values(LateReward{"SameFrame", {{"opened", 0.1}, {"closed", 0.2}, {"rewarded", 0.0}}},
                      LateReward{"NextFrames", {{"opened", 0.1}, {"closed", 0.2}, {"rewarded", 0.3}}},
                      LateReward{"Twice",
                                 {{"opened", 0.1}, {"closed", 0.2}, {"rewarded", 0.3}, {"rewarded", 0.1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdFlowTest, EachVideoIsPairedAfreshAndClosesEvenAfterOneThatNeverPaid) {
    // A video that ends and closes without paying: the end callbacks still run, but no "reward"
    // follows them.
    Platform().rewarded.reward = "none";
    Video();
    PlayOut();
    EXPECT_THAT(journal, ElementsAre("end", "end"));
    journal.clear();

    Platform().rewarded.reward = "normal";
    Video();
    Steps(20);  // opened, the reward not yet
    EXPECT_TRUE(journal.empty()) << "the first video's close must not let the second pay early";
    PlayOut();
    EXPECT_THAT(journal, ElementsAre("end", "end", "reward"));
    EXPECT_FALSE(host.paused) << "the second video's close must run";
    EXPECT_FALSE(loading);
    EXPECT_EQ(SentCount("gt_ad_show"), 2) << "one show event per video";
    // Two shows but a single end event: a video that never pays leaves this count one behind.
    EXPECT_EQ(SentCount("gt_ad_show_end"), 1);
}

TEST_F(AdFlowTest, CallbacksFromAnotherThreadRunOnTheMainThread) {
    Platform().callbacksFromThread = true;
    const auto main = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    // Called directly instead of through Video(), since each callback has to note the thread it
    // runs on. The vector has no lock and relies on the very rule under test.
    GameHelper::PlayRewardVideo([&](const AdPlacement*) { threads.push_back(std::this_thread::get_id()); },
                                [&] { threads.push_back(std::this_thread::get_id()); },
                                [&](const AdError&) { threads.push_back(std::this_thread::get_id()); },
                                Texts::VideoParameterReload, 0);
    PlayOut();
    // Three entries for the two ends and one reward of a watched video, all on the thread that
    // steps the app.
    EXPECT_THAT(threads, ElementsAre(main, main, main));
    EXPECT_FALSE(host.paused);
}

TEST_F(AdFlowTest, MalformedMessagesAreRefusedWithAWarningAndChangeNothing) {
    Platform().rewarded.steps = {{"opened", 0.0}};  // a video that plays on
    Video();
    Steps(3);
    // Remembered here and compared after the refused messages, so the test holds to "unchanged"
    // rather than to a particular state.
    const bool subscribed = AdSdkEvents::onRewardedVideoAdClosedEvent.HasSubscribers();
    // The inputs are, in turn, text that is no JSON, JSON that is no object, missing fields, a
    // method or params of the wrong type, an unknown event value ("Closed" where "Close" is
    // meant), an unknown method, and an object where the identifier answer needs a string.
    for (const char* text :
         {"not json", "[1, 2]", "{}", R"({"params":"Close"})", R"({"method":5,"params":"Close"})",
          R"({"method":"OnRewardVideoEvent","params":["Close"]})",
          R"({"method":"OnRewardVideoEvent","params":"Closed"})", R"({"method":"Unheard","params":"Close"})",
          R"({"method":"requestIDFA","params":{"status":1}})"}) {
        // A new capture for each text, so the count of one warning belongs to that text alone.
        engine::LogCapture log;
        receiver->OnMessage(text);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << text;
        EXPECT_FALSE(log.Contains("Close", engine::LogLevel::Debug)) << text;
    }
    engine::LogCapture log;
    // Receive takes a message already split into method and params, so this reaches the refusal of
    // an unknown method without any parsing; the false result tells the caller it was not handled.
    EXPECT_FALSE(receiver->Receive({"onSomethingElse", "x"}));
    EXPECT_TRUE(log.Contains("unknown method", engine::LogLevel::Warning));
    PlayOut();
    EXPECT_EQ(AdSdkEvents::onRewardedVideoAdClosedEvent.HasSubscribers(), subscribed);
    EXPECT_FALSE(AdSdkEvents::requestedIDFA);
    EXPECT_EQ(host.preloads, 0);
    EXPECT_TRUE(host.paused) << "no refused message closed the video";
}

TEST_F(AdFlowTest, AMessageIsLoggedByItsMethodNeverItsParams) {
    engine::LogCapture log;
    Send("OnLogin", R"({"token":"s3cret-session","user":"p1"})");
    Steps(2);
    EXPECT_TRUE(log.Contains("OnMessage:OnLogin", engine::LogLevel::Debug));
    EXPECT_FALSE(log.Contains("s3cret-session"));
}

TEST_F(AdFlowTest, TheIdentifierAnswerSetsTheFlagAndPreloadsAtTheNextDrain) {
    Send("requestIDFA", "authorized");
    app.Step();  // the message reaches the receiver
    EXPECT_TRUE(AdSdkEvents::requestedIDFA);
    // The flag is set while the message is handled, but the preload is queued for the main thread
    // and so runs one frame later.
    EXPECT_EQ(host.preloads, 0);
    app.Step();
    EXPECT_EQ(host.preloads, 1);
}

TEST_F(AdFlowTest, BannerMessagesReloadTheBannerFiveSecondsOfGameTimeLater) {
    Send("OnBannerEvent", "Error");
    Send("OnBannerEvent", "Close");
    // 295 frames are about 4.92 seconds, just short of the delay; the ten that follow reach 305,
    // about 5.08. The margin on both sides leaves room for the frame in which the messages arrive.
    Steps(60 * 5 - 5);
    EXPECT_EQ(BridgeCalls("loadBanner"), 0);
    Steps(10);
    // Each of the two messages starts a reload of its own; they are not merged into one.
    EXPECT_EQ(BridgeCalls("loadBanner"), 2);
}

TEST_F(AdFlowTest, RetryWaitsForAVideoReloadingItAndReportsTheOutcome) {
    std::vector<std::string> outcome;
    auto succeed = [&] { outcome.push_back("succeed"); };
    auto failed = [&] { outcome.push_back("failed"); };

    receiver->RetryRewardVideo(succeed, failed);
    EXPECT_THAT(outcome, ElementsAre("succeed")) << "a ready video needs no wait";

    Platform().rewarded.fill = false;
    outcome.clear();
    receiver->RetryRewardVideo(succeed, failed);
    receiver->RetryRewardVideo(succeed, failed);  // while one runs: nothing
    // About 1.17 seconds, longer than either of the fake host's waits (0.5 for the load, 1.0 for
    // the retry).
    Steps(70);
    // A single entry although two retries were asked for: the second call, made while the first
    // was running, calls neither of its callbacks.
    EXPECT_THAT(outcome, ElementsAre("failed"));
    EXPECT_EQ(BridgeCalls("loadRewardedVideo"), 2) << "a load at the start and one after the load wait";

    // With retries switched off by the host, the failure is reported inside the call, with no
    // frame stepped.
    host.retry = false;
    outcome.clear();
    receiver->RetryRewardVideo(succeed, failed);
    EXPECT_THAT(outcome, ElementsAre("failed"));
}

TEST(AdSdkEventTest, ACallbackIsSubscribedOnceByItsTargetAndMethodOrToken) {
    struct Target {
        int calls = 0;
        void Hit() { ++calls; }
    } a, b;
    AdSdkEvent<> event;
    event.Subscribe(&a, &Target::Hit);
    event.Subscribe(&a, &Target::Hit);
    event.Subscribe(&b, &Target::Hit);
    EventToken token;
    int lambdaCalls = 0;
    event.Subscribe(token, [&] { ++lambdaCalls; });
    event.Subscribe(token, [&] { ++lambdaCalls; });
    // Five subscriptions leave three: one for a, one for b and one for the token. The same method
    // on another object counts as a different callback, while a second lambda under a used token
    // is not added.
    EXPECT_EQ(event.Count(), 3u);
    event.Unsubscribe(EventToken());  // never subscribed: nothing
    event.Raise();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(lambdaCalls, 1);
    event.Unsubscribe(&a, &Target::Hit);
    event.Unsubscribe(token);
    event.Raise();
    EXPECT_EQ(a.calls, 1);
    // Only b was still subscribed at the second Raise, so it has two calls while a stays at one.
    EXPECT_EQ(b.calls, 2);
}

TEST(AdPlacementTablesTest, TagsMapToTheirPositionKindAndScene) {
    EXPECT_EQ(GameHelper::GetPositionType("VideoRandomReward"), "解锁物品");
    // A tag can come back as its own type and still have no scene: the type lookup falls back to
    // the tag, while the scene and position lookups answer nullopt.
    EXPECT_EQ(GameHelper::GetPositionType("VideoStartSpin"), "VideoStartSpin");
    EXPECT_EQ(GameHelper::GetPositionScene("VideoWeaponLevelUpFive"), "15");
    EXPECT_EQ(GameHelper::GetPosition("VideoContinueGame"), "看广告复活");
    EXPECT_EQ(GameHelper::GetPositionScene("VideoStartSpin"), std::nullopt);
    EXPECT_EQ(GameHelper::GetPosition("VideoOpenChest"), std::nullopt);
    ASSERT_EQ(Texts::VideoPositionScenes().size(), 15u);
    // Scenes must run from "1" to "15" in the table's own iteration order, so a new entry belongs
    // at the end with the next number, and its tag also needs an entry in the other two tables.
    int scene = 1;
    for (const auto& [tag, number] : Texts::VideoPositionScenes()) {
        EXPECT_EQ(number, std::to_string(scene++)) << tag;
        EXPECT_TRUE(Texts::VideoPosition().contains(tag) && Texts::VideoPositionTypes().contains(tag)) << tag;
    }
}

}  // namespace
}  // namespace game
