#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "game/core/EventController.h"
#include "game/core/ads/AdSdk.h"

namespace sdk {
struct PlatformMessage;
}

namespace game {

/// One static event of the ad platform: a list of callbacks raised in subscription order. A callback is
/// known by its target and member function, or by a token its holder keeps; subscribing an equal one
/// again adds nothing, and unsubscribing one that is not there changes nothing. Main thread only.
template <typename... A>
class AdSdkEvent {
public:
    using Callback = std::function<void(A...)>;

    /// Adds the target's member function (nothing when that pair is subscribed already).
    template <typename C>
    void Subscribe(C* target, void (C::*method)(A...)) {
        Add(ListenerKey::Of(target, method), [target, method](A... args) { (target->*method)(args...); });
    }
    /// Adds a callable under the holder's token (nothing when the token has one already).
    void Subscribe(const EventToken& token, Callback callback) {
        Add(ListenerKey::Of(token), std::move(callback));
    }
    /// Removes the target's member function.
    template <typename C>
    void Unsubscribe(C* target, void (C::*method)(A...)) {
        Remove(ListenerKey::Of(target, method));
    }
    /// Removes the callable of the token.
    void Unsubscribe(const EventToken& token) { Remove(ListenerKey::Of(token)); }

    /// True when a raise would call anything.
    bool HasSubscribers() const { return !callbacks_.empty(); }
    /// Number of callbacks subscribed.
    std::size_t Count() const { return callbacks_.size(); }
    /// Drops every callback.
    void Clear() { callbacks_.clear(); }
    /// Calls every callback subscribed when the raise starts.
    void Raise(A... args) const {
        const auto callbacks = callbacks_;
        for (const auto& [key, callback] : callbacks) callback(args...);
    }

private:
    void Add(const ListenerKey& key, Callback callback) {
        for (const auto& entry : callbacks_)
            if (entry.first == key) return;
        callbacks_.emplace_back(key, std::move(callback));
    }
    void Remove(const ListenerKey& key) {
        std::erase_if(callbacks_, [&key](const auto& entry) { return entry.first == key; });
    }

    std::vector<std::pair<ListenerKey, Callback>> callbacks_;
};

/// The receiver of the platform's calls, on the object named "EngineMessage" that the platform addresses:
/// one per run, made in the boot scene and kept across scene loads. The platform's messages (its JSON
/// protocol through `OnMessage`, or one method per ad callback) raise the static events the game's ad
/// flows subscribe to. Messages may come from any thread: they are queued and handled on the main thread,
/// in order of arrival. Headless, the receiver also drives the platform stand-in's clock.
class AdSdkEvents : public engine::ComponentOf<AdSdkEvents> {
public:
    /// The receiver (null until it is made).
    static engine::Handle<AdSdkEvents> self;
    /// The platform has answered its advertising-identifier request.
    static inline bool requestedIDFA = false;
    /// The pairing of a rewarded video's close and reward: which of the two came first.
    static inline bool isClosed = false;
    static inline bool isRewarded = false;
    /// The placement passed with the reward: never filled here.
    static inline const AdPlacement* lastSsp = nullptr;
    /// A retry routine is running.
    bool isRetryRewarding = false;

    // Rewarded video.
    static inline AdSdkEvent<AdError> onRewardedVideoAdShowFailedEvent;
    static inline AdSdkEvent<> onRewardedVideoAdOpenedEvent;
    static inline AdSdkEvent<> onRewardedVideoAdClosedEvent;
    static inline AdSdkEvent<> onRewardedVideoAdStartedEvent;
    static inline AdSdkEvent<> onRewardedVideoAdEndedEvent;
    static inline AdSdkEvent<const AdPlacement*> onRewardedVideoAdRewardedEvent;
    static inline AdSdkEvent<const AdPlacement*> onRewardedVideoAdClickedEvent;
    static inline AdSdkEvent<bool> onRewardedVideoAvailabilityChangedEvent;
    static inline AdSdkEvent<> onRewardedVideoAdShowSkipedEvent;
    // Interstitial.
    static inline AdSdkEvent<> onInterstitialAdReadyEvent;
    static inline AdSdkEvent<AdError> onInterstitialAdLoadFailedEvent;
    static inline AdSdkEvent<> onInterstitialAdOpenedEvent;
    static inline AdSdkEvent<> onInterstitialAdClosedEvent;
    static inline AdSdkEvent<> onInterstitialAdShowSucceededEvent;
    static inline AdSdkEvent<AdError> onInterstitialAdShowFailedEvent;
    static inline AdSdkEvent<> onInterstitialAdClickedEvent;
    static inline AdSdkEvent<> onInterstitialAdRewardedEvent;
    // Banner.
    static inline AdSdkEvent<> onBannerAdLoadedEvent;
    static inline AdSdkEvent<AdError> onBannerAdLoadFailedEvent;
    static inline AdSdkEvent<> onBannerAdClickedEvent;
    static inline AdSdkEvent<> onBannerAdScreenPresentedEvent;
    static inline AdSdkEvent<> onBannerAdScreenDismissedEvent;
    static inline AdSdkEvent<> onBannerAdLeftApplicationEvent;

    /// Stores itself in `self`, renames its object "EngineMessage", keeps it across scene loads and takes
    /// the platform's messages from now on (those that came before it first).
    void Awake() override;
    /// Advances the platform stand-in by the real frame time: videos play while the game is paused.
    void Update() override;
    /// The receiver in `self` lets go of the bridge: later messages wait there for the next receiver.
    void OnDestroy() override;

    /// Drops every subscriber of the rewarded-video events a video request subscribes (clicked, rewarded,
    /// ended, closed, show failed, opened) and of the skip event.
    static void ClearEvents();
    /// Starts the pairing afresh for the next video: what one video's close and reward left behind must
    /// not decide how the next one's are raised.
    static void BeginRewardedVideo();
    /// Waits, reloading, for a video to become ready (when retries are on): then `succeed` when one is
    /// available, else `failed`. A call while a retry runs does nothing.
    void RetryRewardVideo(std::function<void()> succeed, std::function<void()> failed);

    /// A platform call by method name with its one text argument. A method the receiver does not have
    /// is refused with a warning (false).
    bool Receive(const sdk::PlatformMessage& message);
    /// The publisher protocol: a JSON object with the texts "method" and "params". A message that is not
    /// such an object, or names no method of the protocol, is refused with a warning and changes nothing.
    void OnMessage(const std::string& json);

    // The platform's calls, one per ad callback; the text argument is ignored unless said.
    /// The video could not be shown: raises the show-failed event with the platform error (code -1).
    void onRewardedVideoAdShowFailed(const std::string& error);
    /// The video opened: raises the opened event.
    void onRewardedVideoAdOpened(const std::string& argument);
    /// The video closed: raises the closed event, and the reward when it came first.
    void onRewardedVideoAdClosed(const std::string& argument);
    /// The video started playing: raises the started event.
    void onRewardedVideoAdStarted(const std::string& argument);
    /// The video played to its end: raises the ended event.
    void onRewardedVideoAdEnded(const std::string& argument);
    /// The video earned its reward: raised at once after a close, else held until the close.
    void onRewardedVideoAdRewarded(const std::string& placement);
    /// The player tapped the video: raises the clicked event with no placement.
    void onRewardedVideoAdClicked(const std::string& placement);
    /// Raises the availability event with true for the text "true", else false.
    void onRewardedVideoAvailabilityChanged(const std::string& available);
    /// The player skipped the video: raises the skip event, then a reward already held.
    void onRewardedVideoAdShowSkip(const std::string& argument);
    /// An interstitial has loaded: raises the ready event.
    void onInterstitialAdReady(const std::string& argument);
    /// An interstitial failed to load: raises the load-failed event with the platform error.
    void onInterstitialAdLoadFailed(const std::string& error);
    /// The interstitial opened: raises the opened event.
    void onInterstitialAdOpened(const std::string& argument);
    /// The interstitial closed: raises the closed event.
    void onInterstitialAdClosed(const std::string& argument);
    /// The interstitial is on screen: raises the show-succeeded event.
    void onInterstitialAdShowSucceeded(const std::string& argument);
    /// The interstitial could not be shown: raises the show-failed event with the platform error.
    void onInterstitialAdShowFailed(const std::string& error);
    /// The player tapped the interstitial: raises the clicked event.
    void onInterstitialAdClicked(const std::string& argument);
    /// The interstitial granted a reward: raises the rewarded event.
    void onInterstitialAdRewarded(const std::string& argument);
    /// A banner has loaded: raises the loaded event.
    void onBannerAdLoaded(const std::string& argument);
    /// A banner failed to load: raises the load-failed event with the platform error.
    void onBannerAdLoadFailed(const std::string& error);
    /// The player tapped the banner: raises the clicked event.
    void onBannerAdClicked(const std::string& argument);
    /// The banner opened a full screen: raises the presented event.
    void onBannerAdScreenPresented(const std::string& argument);
    /// The banner's full screen closed: raises the dismissed event.
    void onBannerAdScreenDismissed(const std::string& argument);
    /// The banner sent the player out of the game: raises the left-application event.
    void onBannerAdLeftApplication(const std::string& argument);

    /// Drops every subscriber and clears the flags and the banner reload tasks (tests start afresh).
    static void ResetForTests();

private:
    void RewardMessage();
    void CloseMessage();
    void SkipMessage();
    void BannerMessage(const std::string& params);
    void RequestIDFA(const std::string& params);
    engine::Routine DoRetryRewardVideo(std::function<void()> succeed, std::function<void()> failed);

    /// The banner reload tasks, one per banner message, made once and reused.
    static inline std::map<std::string, std::function<void()>, std::less<>> bannerReloads;
};

inline engine::Handle<AdSdkEvents> AdSdkEvents::self;

}  // namespace game
