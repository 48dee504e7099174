/*
 * Turns the ad platform's messages into typed events for the game. A message enters through the
 * bridge handler set in Awake, hops to the main thread as a queued task and reaches Receive, which
 * either calls a per-callback method directly or hands JSON to OnMessage, whose tables map a
 * method and its params to those same methods. Most of them just raise an event; the rewarded
 * video's close, reward and skip first go through the static flags isClosed and isRewarded, so
 * BeginRewardedVideo has to run before each new video. Separately, a coroutine polls and reloads a
 * rewarded video until it is ready or its waiting time is used up.
 */
#include "game/core/ads/AdSdkEvents.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TextFormat.h"
#include "engine/scene/Node.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/TimerDelay.h"
#include "game/core/ads/AdSdkHost.h"
#include "sdk/Activity.h"
#include "sdk/PlatformMessage.h"
#include "sdk/PublisherBridge.h"

namespace game {

namespace {

using Handler = void (AdSdkEvents::*)(const std::string&);

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

/// The platform's per-callback methods by name.
const std::map<std::string, Handler, std::less<>>& CallbackMethods() {
    // Built on the first call and shared afterwards. A new platform callback needs an entry here
    // as well as its method, since Receive refuses any name that is not a key.
    static const std::map<std::string, Handler, std::less<>> methods = {
        {"onRewardedVideoAdShowFailed", &AdSdkEvents::onRewardedVideoAdShowFailed},
        {"onRewardedVideoAdOpened", &AdSdkEvents::onRewardedVideoAdOpened},
        {"onRewardedVideoAdClosed", &AdSdkEvents::onRewardedVideoAdClosed},
        {"onRewardedVideoAdStarted", &AdSdkEvents::onRewardedVideoAdStarted},
        {"onRewardedVideoAdEnded", &AdSdkEvents::onRewardedVideoAdEnded},
        {"onRewardedVideoAdRewarded", &AdSdkEvents::onRewardedVideoAdRewarded},
        {"onRewardedVideoAdClicked", &AdSdkEvents::onRewardedVideoAdClicked},
        {"onRewardedVideoAvailabilityChanged", &AdSdkEvents::onRewardedVideoAvailabilityChanged},
        {"onRewardedVideoAdShowSkip", &AdSdkEvents::onRewardedVideoAdShowSkip},
        {"onInterstitialAdReady", &AdSdkEvents::onInterstitialAdReady},
        {"onInterstitialAdLoadFailed", &AdSdkEvents::onInterstitialAdLoadFailed},
        {"onInterstitialAdOpened", &AdSdkEvents::onInterstitialAdOpened},
        {"onInterstitialAdClosed", &AdSdkEvents::onInterstitialAdClosed},
        {"onInterstitialAdShowSucceeded", &AdSdkEvents::onInterstitialAdShowSucceeded},
        {"onInterstitialAdShowFailed", &AdSdkEvents::onInterstitialAdShowFailed},
        {"onInterstitialAdClicked", &AdSdkEvents::onInterstitialAdClicked},
        {"onInterstitialAdRewarded", &AdSdkEvents::onInterstitialAdRewarded},
        {"onBannerAdLoaded", &AdSdkEvents::onBannerAdLoaded},
        {"onBannerAdLoadFailed", &AdSdkEvents::onBannerAdLoadFailed},
        {"onBannerAdClicked", &AdSdkEvents::onBannerAdClicked},
        {"onBannerAdScreenPresented", &AdSdkEvents::onBannerAdScreenPresented},
        {"onBannerAdScreenDismissed", &AdSdkEvents::onBannerAdScreenDismissed},
        {"onBannerAdLeftApplication", &AdSdkEvents::onBannerAdLeftApplication},
    };
    return methods;
}

/// The protocol's rewarded-video and interstitial messages by params.
const std::map<std::string, Handler, std::less<>>& RewardVideoParams() {
    // Complete only raises the ended event; the reward has its own message, so finishing a video
    // does not grant anything by itself.
    static const std::map<std::string, Handler, std::less<>> params = {
        {"Show", &AdSdkEvents::onRewardedVideoAdOpened},
        {"Click", &AdSdkEvents::onRewardedVideoAdClicked},
        {"Complete", &AdSdkEvents::onRewardedVideoAdEnded},
        {"Reward", &AdSdkEvents::onRewardedVideoAdRewarded},
        {"Close", &AdSdkEvents::onRewardedVideoAdClosed},
        {"Skip", &AdSdkEvents::onRewardedVideoAdShowSkip},
        {"Error", &AdSdkEvents::onRewardedVideoAdShowFailed},
    };
    return params;
}

const std::map<std::string, Handler, std::less<>>& InterstitialParams() {
    // These params lead to the same methods as the per-callback names, so a subscriber cannot tell
    // which of the two routes a message took.
    static const std::map<std::string, Handler, std::less<>> params = {
        {"Ready", &AdSdkEvents::onInterstitialAdReady},
        {"Complete", &AdSdkEvents::onInterstitialAdShowSucceeded},
        {"Click", &AdSdkEvents::onInterstitialAdClicked},
        {"Close", &AdSdkEvents::onInterstitialAdClosed},
        {"Reward", &AdSdkEvents::onInterstitialAdRewarded},
        {"Error", &AdSdkEvents::onInterstitialAdLoadFailed},
    };
    return params;
}

/// The platform reports no detail with its errors.
AdError PlatformError() {
    // The handlers that use this drop the error text they are given, so subscribers can tell that
    // something failed but not why.
    return AdError{"", -1};
}

}  // namespace

void AdSdkEvents::Awake() {
    // A later receiver replaces an earlier one here; Update and OnDestroy compare against self so
    // that the replaced one stays passive.
    self = this;
    GetNode()->SetName("EngineMessage");
    engine::Object::DontDestroyOnLoad(GetNode());
    // The platform may call from any thread; the receiver and the events are the main thread's.
    sdk::Activity::Current().Bridge().SetMessageHandler([](const sdk::PlatformMessage& message) {
        // The message is captured by value because the task runs after the handler has returned.
        // The receiver is looked up when the task runs, not when it is queued, so a task that
        // outlives its receiver finds null or the successor, not a dangling this.
        Utils::MainThreadDispatcher::AddTask([message] {
            if (AdSdkEvents* receiver = self.Get()) receiver->Receive(message);
        });
    });
}

void AdSdkEvents::Update() {
    // With two receivers alive, only the current one advances the clock; otherwise it would move
    // twice per frame.
    if (self.Get() != this) return;
    sdk::Activity::Current().Update(engine::Time::UnscaledDeltaTime());
}

void AdSdkEvents::OnDestroy() {
    // A replaced receiver that is destroyed late must not clear self or remove the handler its
    // successor has installed.
    if (self.Get() != this) return;
    self = nullptr;
    // Later messages wait in the bridge for the next receiver.
    sdk::Activity::Current().Bridge().SetMessageHandler({});
}

void AdSdkEvents::ClearEvents() {
    onRewardedVideoAdClickedEvent.Clear();
    onRewardedVideoAdRewardedEvent.Clear();
    onRewardedVideoAdEndedEvent.Clear();
    onRewardedVideoAdClosedEvent.Clear();
    onRewardedVideoAdShowFailedEvent.Clear();
    onRewardedVideoAdOpenedEvent.Clear();
    onRewardedVideoAdShowSkipedEvent.Clear();
}

void AdSdkEvents::BeginRewardedVideo() {
    // Example of what a leftover does: a video closed without a reward leaves isClosed true.
    // Without this reset, the next video's reward would be raised at once instead of at its close,
    // and a close with isClosed still true would not raise the closed event.
    isClosed = false;
    isRewarded = false;
}

void AdSdkEvents::ResetForTests() {
    self = nullptr;
    requestedIDFA = false;
    BeginRewardedVideo();
    // Covers seven of the nine rewarded-video events; the started and availability events are
    // cleared separately below.
    ClearEvents();
    onRewardedVideoAdStartedEvent.Clear();
    onRewardedVideoAvailabilityChangedEvent.Clear();
    // The loop can hold only events without arguments, since the pointers in the list must share
    // one type. The AdError events are therefore cleared one by one after it, and a new event has
    // to be added by hand in the matching place.
    for (auto* event :
         {&onInterstitialAdReadyEvent, &onInterstitialAdOpenedEvent, &onInterstitialAdClosedEvent,
          &onInterstitialAdShowSucceededEvent, &onInterstitialAdClickedEvent, &onInterstitialAdRewardedEvent,
          &onBannerAdLoadedEvent, &onBannerAdClickedEvent, &onBannerAdScreenPresentedEvent,
          &onBannerAdScreenDismissedEvent, &onBannerAdLeftApplicationEvent})
        event->Clear();
    onInterstitialAdLoadFailedEvent.Clear();
    onInterstitialAdShowFailedEvent.Clear();
    onBannerAdLoadFailedEvent.Clear();
    bannerReloads.clear();
}

bool AdSdkEvents::Receive(const sdk::PlatformMessage& message) {
    // True means that the method exists, not that the message was accepted: OnMessage may still
    // refuse its JSON, and the result here stays true.
    if (message.method == "OnMessage") {
        OnMessage(message.argument);
        return true;
    }
    const auto& methods = CallbackMethods();
    auto it = methods.find(message.method);
    if (it == methods.end()) {
        engine::Log::Warning("EngineMessage: refused a call of an unknown method");
        return false;
    }
    (this->*(it->second))(message.argument);
    return true;
}

void AdSdkEvents::OnMessage(const std::string& json) {
    // The text is never logged: a login message carries the player's credentials.
    const auto message = nlohmann::json::parse(json, nullptr, false);
    // The false passed to parse turns off exceptions, so malformed text comes back as a discarded
    // value and is caught here.
    if (message.is_discarded() || !message.is_object()) {
        engine::Log::Warning("OnMessage: refused a message that is not a JSON object");
        return;
    }
    auto method = message.find("method");
    if (method == message.end() || !method->is_string()) {
        engine::Log::Warning("OnMessage: refused a message without a method text");
        return;
    }
    auto paramsField = message.find("params");
    // Absent params count as an empty text, but params that are present with another type, such as
    // null or a number, are refused.
    if (paramsField != message.end() && !paramsField->is_string()) {
        engine::Log::Warning("OnMessage: refused a message whose params are not a text");
        return;
    }
    const std::string& name = method->get_ref<const std::string&>();
    const std::string params = paramsField != message.end() ? paramsField->get<std::string>() : std::string();

    // The chain below is also the list of accepted methods. The table stays null for those that
    // are handled by name further down or need no handling.
    const std::map<std::string, Handler, std::less<>>* table = nullptr;
    if (name == "OnRewardVideoEvent") {
        table = &RewardVideoParams();
    } else if (name == "OnInterstitalVideoEvent") {  // the protocol's own spelling
        table = &InterstitialParams();
    } else if (name == "OnBannerEvent" || name == "requestIDFA" || name == "OnLogin" ||
               name == "OnInterstitialEvent") {
    } else {
        engine::Log::Warning("OnMessage: refused a message with an unknown method");
        return;
    }
    // By this point name is one of the six known texts, so logging it reveals nothing else from
    // the message.
    engine::Log::Debug("OnMessage:" + name);

    if (table) {
        auto it = table->find(params);
        if (it == table->end()) {
            engine::Log::Warning("OnMessage: {} with unknown params ignored", name);
            return;
        }
        (this->*(it->second))(params);
    } else if (name == "OnBannerEvent") {
        BannerMessage(params);
    } else if (name == "requestIDFA") {
        RequestIDFA(params);
    }
    // "OnLogin" and "OnInterstitialEvent" need nothing of the game.
}

void AdSdkEvents::BannerMessage(const std::string& params) {
    // Params become a key of bannerReloads below, so this check also limits the map to three
    // entries.
    if (params != "Close" && params != "Click" && params != "Error") {
        engine::Log::Warning("OnMessage: OnBannerEvent with unknown params ignored");
        return;
    }
    // Close, Click and Error all end in the same action, a delayed banner load; each merely keeps
    // its own callable. After a miss, emplace returns an iterator to the new entry, so it is valid
    // on both paths.
    auto it = bannerReloads.find(params);
    if (it == bannerReloads.end())
        it = bannerReloads.emplace(params, [] { AdSdk::Agent().loadBanner(); }).first;
    TimerDelay::Schedule(5.0f, it->second);
}

void AdSdkEvents::RequestIDFA(const std::string&) {
    // The answer is logged as what it leads to, never as its text: a platform may pass the identifier.
    engine::Log::Debug("Request idfa answered: the ads preload");
    requestedIDFA = true;
    // The flag is set immediately, while the preload waits its turn in the queue. Whether a host
    // is installed is checked when the task runs, so one installed in the meantime still gets the
    // call.
    Utils::MainThreadDispatcher::AddTask([] {
        if (AdSdkHost::Installed()) AdSdkHost::Get().PreloadAds();
    });
}

// ---- Rewarded video ----------------------------------------------------------------------------

void AdSdkEvents::RewardMessage() {
    const bool subscribed = onRewardedVideoAdRewardedEvent.HasSubscribers();
    engine::Log::Debug("onRewardedVideoAdRewarded:{} closed:{} reward:{}", BoolText(subscribed),
                       BoolText(isClosed), BoolText(isRewarded));
    // Leaving before the flags change means that a reward arriving with no subscriber is not held:
    // someone who subscribes afterwards will not receive it at the close.
    if (!subscribed) return;
    // Close then Reward: the close left isClosed true, so the reward is raised here and both flags
    // return to false. Reward then Close: isClosed is false, so only isRewarded is set and
    // CloseMessage raises the reward.
    if (isClosed) {
        onRewardedVideoAdRewardedEvent.Raise(lastSsp);
        isClosed = false;
        isRewarded = false;
    } else {
        isRewarded = true;
    }
}

void AdSdkEvents::CloseMessage() {
    engine::Log::Debug("onRewardedVideoAdClosed:{} closed:{} reward:{}",
                       BoolText(onRewardedVideoAdClosedEvent.HasSubscribers()), BoolText(isClosed),
                       BoolText(isRewarded));
    // isClosed still being true means that an earlier close is waiting for its reward, so a
    // repeated close does not raise the closed event again.
    if (onRewardedVideoAdClosedEvent.HasSubscribers() && !isClosed) onRewardedVideoAdClosedEvent.Raise();
    // Read after the closed event's subscribers have run, so the closed event comes before the
    // reward. A subscriber that calls BeginRewardedVideo from that event clears the flag and the
    // held reward with it.
    if (isRewarded) {
        onRewardedVideoAdRewardedEvent.Raise(lastSsp);
        isClosed = false;
        isRewarded = false;
    } else {
        // No reward yet: remember the close so that RewardMessage can raise a late reward at once.
        isClosed = true;
    }
}

void AdSdkEvents::SkipMessage() {
    onRewardedVideoAdShowSkipedEvent.Raise();
    if (isRewarded) {
        onRewardedVideoAdRewardedEvent.Raise(lastSsp);
        // Clearing the flag keeps the following close from raising the reward twice. For Reward,
        // Skip, Close, the reward is raised once, at the skip, and the close raises only its own
        // event. isClosed is left alone because a skip is not a close.
        isRewarded = false;
    }
}

void AdSdkEvents::onRewardedVideoAdShowFailed(const std::string&) {
    onRewardedVideoAdShowFailedEvent.Raise(PlatformError());
}
void AdSdkEvents::onRewardedVideoAdOpened(const std::string&) {
    onRewardedVideoAdOpenedEvent.Raise();
}
void AdSdkEvents::onRewardedVideoAdClosed(const std::string&) {
    CloseMessage();
}
void AdSdkEvents::onRewardedVideoAdStarted(const std::string&) {
    onRewardedVideoAdStartedEvent.Raise();
}
void AdSdkEvents::onRewardedVideoAdEnded(const std::string&) {
    engine::Log::Debug("onRewardedVideoAdEnded:{}", BoolText(onRewardedVideoAdEndedEvent.HasSubscribers()));
    onRewardedVideoAdEndedEvent.Raise();
}
void AdSdkEvents::onRewardedVideoAdRewarded(const std::string&) {
    RewardMessage();
}
void AdSdkEvents::onRewardedVideoAdClicked(const std::string&) {
    onRewardedVideoAdClickedEvent.Raise(nullptr);
}
void AdSdkEvents::onRewardedVideoAvailabilityChanged(const std::string& available) {
    // The comparison is exact and case-sensitive: "True" or "1" counts as unavailable.
    onRewardedVideoAvailabilityChangedEvent.Raise(available == "true");
}
void AdSdkEvents::onRewardedVideoAdShowSkip(const std::string&) {
    SkipMessage();
}

// ---- Interstitial and banner -------------------------------------------------------------------

void AdSdkEvents::onInterstitialAdReady(const std::string&) {
    onInterstitialAdReadyEvent.Raise();
}
void AdSdkEvents::onInterstitialAdLoadFailed(const std::string&) {
    onInterstitialAdLoadFailedEvent.Raise(PlatformError());
}
void AdSdkEvents::onInterstitialAdOpened(const std::string&) {
    onInterstitialAdOpenedEvent.Raise();
}
void AdSdkEvents::onInterstitialAdClosed(const std::string&) {
    onInterstitialAdClosedEvent.Raise();
}
void AdSdkEvents::onInterstitialAdShowSucceeded(const std::string&) {
    onInterstitialAdShowSucceededEvent.Raise();
}
void AdSdkEvents::onInterstitialAdShowFailed(const std::string&) {
    // The JSON protocol's interstitial Error goes to the load-failed handler instead, so within
    // the dispatch tables this one is reached only by its per-callback name.
    onInterstitialAdShowFailedEvent.Raise(PlatformError());
}
void AdSdkEvents::onInterstitialAdClicked(const std::string&) {
    onInterstitialAdClickedEvent.Raise();
}
void AdSdkEvents::onInterstitialAdRewarded(const std::string&) {
    onInterstitialAdRewardedEvent.Raise();
}
void AdSdkEvents::onBannerAdLoaded(const std::string&) {
    // The banner events are raised from the per-callback methods alone; the protocol's
    // OnBannerEvent schedules a reload and raises none of them.
    onBannerAdLoadedEvent.Raise();
}
void AdSdkEvents::onBannerAdLoadFailed(const std::string&) {
    onBannerAdLoadFailedEvent.Raise(PlatformError());
}
void AdSdkEvents::onBannerAdClicked(const std::string&) {
    onBannerAdClickedEvent.Raise();
}
void AdSdkEvents::onBannerAdScreenPresented(const std::string&) {
    onBannerAdScreenPresentedEvent.Raise();
}
void AdSdkEvents::onBannerAdScreenDismissed(const std::string&) {
    onBannerAdScreenDismissedEvent.Raise();
}
void AdSdkEvents::onBannerAdLeftApplication(const std::string&) {
    onBannerAdLeftApplicationEvent.Raise();
}

// ---- Retry -------------------------------------------------------------------------------------

void AdSdkEvents::RetryRewardVideo(std::function<void()> succeed, std::function<void()> failed) {
    // With no host installed the default answer is false, so failed runs synchronously, before
    // this call returns.
    if (!AdSdkHost::Get().IsRewardRetry()) {
        if (failed) failed();
        return;
    }
    if (isRetryRewarding) return;
    // Set before the routine starts because the routine itself clears it. In the other order, a
    // routine that finished within StartRoutine would leave the flag true and block later retries.
    isRetryRewarding = true;
    StartRoutine(DoRetryRewardVideo(std::move(succeed), std::move(failed)));
}

// The callbacks are taken by value so that they live in the coroutine's frame; references could
// dangle once the caller returns and the routine resumes.
engine::Routine AdSdkEvents::DoRetryRewardVideo(std::function<void()> succeed, std::function<void()> failed) {
    constexpr float interval = 0.25f;
    AdSdkIAgent& agent = AdSdk::Agent();
    float delay = 0.0f;
    float lastLoad = 0.0f;
    // The delay sums the nominal intervals, not measured time. With a waiting time of 1.0 the body
    // runs at 0, 0.25, 0.5 and 0.75, then the loop ends at 1.0. A waiting time of 0 skips straight
    // to the availability check.
    while (!agent.isRewardedVideoReady() && delay < AdSdkHost::Get().RewardRetryWaitTime()) {
        engine::Log::Warning("DoRetryRewardVideo is retry load:" + engine::TextFormat::General(lastLoad) +
                             " dely:" + engine::TextFormat::General(delay));
        // A load is requested only on passes where lastLoad is back at 0. If the agent is busy
        // loading on such a pass, that turn is lost and the next chance comes after another full
        // load wait.
        if (!agent.isRewardedVideoLoading() && lastLoad <= 0.0f) {
            agent.loadRewardedVideo();
            lastLoad = 0.0f;
        }
        co_await engine::WaitRealSeconds(interval);
        delay += interval;
        lastLoad += interval;
        // With a load wait of 1.0, a load at delay 0 is followed by the next possible one at delay
        // 1.0. A load wait of 0.25 or less resets this on every pass, leaving only the loading
        // check to hold back requests.
        if (lastLoad >= AdSdkHost::Get().RewardLoadWaitTime()) lastLoad = 0.0f;
    }
    engine::Log::Warning("DoRetryRewardVideo delay:" + engine::TextFormat::General(delay));
    // Cleared before the callbacks so that either of them can start a new retry.
    isRetryRewarding = false;
    // This asks for availability, not the readiness the loop polled, and it is also reached when
    // the time runs out, so succeed can still run after a timeout.
    if (agent.isRewardedVideoAvailable()) {
        if (succeed) succeed();
    } else if (failed) {
        failed();
    }
}

}  // namespace game
