#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/template/Template.h"
#include "game/core/ads/AdSdk.h"
#include "game/core/ads/AdSdkHost.h"

namespace sdk {
class Activity;
}

namespace game {

/// The once-per-process start-up work, run on the boot loader's behalf: Awake from its creation callback,
/// Start from its first frame. Each runs once per process, however many loaders are made. It is also the
/// ad flows' host (installed by Awake): the profile, pause and tuning values they read, and the
/// interstitials' listeners, handlers and preloads.
class GameLauncher : public AdSdkHost {
public:
    static GameLauncher& Instance();
    /// The platform's current activity, looked up on first use and kept for the process.
    static sdk::Activity& GetActivity();

    static inline bool IsAwaked = false;
    static inline bool IsStarted = false;
    bool preloadedAds = false;
    bool preregisterNotificaton = false;

    /// Loads the data, makes the battle hub, instantiates the objects, keeps the screen awake, starts the
    /// profile and the analytics.
    void Awake(const std::vector<std::shared_ptr<const engine::Template>>& objects);
    /// Tells the platform the game is ready, sends the start-up analytics events and sets the frame rate.
    void Start();
    void OnUpdate() {}
    void OnApplicationPause(bool isPaused);
    void OnApplicationQuit();
    void OnDestroy();
    void OnHideGame(bool isGameShown);
    void PreregisterNotificaton();

    // ---- Ads --------------------------------------------------------------------------------

    /// Single-shot listeners of the shown interstitial: its close or failure, its opening, its click.
    std::function<void()> OnInterstitialEndListener;
    std::function<void()> OnInterstitialShowListener;
    std::function<void()> OnInterstitialAdClickedListener;
    /// The first interstitial and banner loads were requested.
    bool preloadedInsterstitial = false;
    bool preloadBanner = false;

    /// The interstitials, then a rewarded video, then the banner; an error ends the sequence.
    void PreloadAds() override;
    /// The first interstitial load, once, when interstitials are on.
    void PreloadInsterstitial();
    /// The first banner, once, when banners are on.
    void PreloadBanner();
    void OpenBanner();

    /// The interstitial handlers, subscribed to the ad events by Start. They may be called from any
    /// thread: each hands its work to the main thread.
    void onInterstitialAdReadyEvent();
    void onInterstitialAdLoadFailedEvent(AdError error);
    void onInterstitialAdOpenedEvent();
    void onInterstitialAdClickedEvent();
    void onInterstitialAdClosedEvent();

    int UserLevel() override;
    void VideoPause() override;
    void VideoResume() override;
    bool IsInsterstitial() override;
    float InsterstialInterval() override;
    void SetInsterstialInterval(float interval) override;
    void SetInterstitialEndListener(Action listener) override {
        OnInterstitialEndListener = std::move(listener);
    }
    void SetInterstitialShowListener(Action listener) override {
        OnInterstitialShowListener = std::move(listener);
    }
    void SetInterstitialAdClickedListener(Action listener) override {
        OnInterstitialAdClickedListener = std::move(listener);
    }
    bool IsRewardRetry() override;
    float RewardRetryWaitTime() override;
    float RewardLoadWaitTime() override;

    void InitSDK() {}
    void registerNotificaton() {}
    void cancelAllLocalNotifications() {}

    /// The start-up steps that ran in this process, in order (the game's summary line reports them).
    static std::vector<std::string>& StepsRun();
    /// Forgets the once-per-process guards, the steps and a failed start-up (tests start a process
    /// afresh).
    static void ResetForTests();

private:
    /// Runs the listener once and clears it.
    static void RunOnce(std::function<void()>& listener);
    /// The shown or loading interstitial is over (closed, or failed): the next one loads after the delay,
    /// the end listener runs once and the overlay goes.
    void InterstitialOver(float reloadDelay);
    /// The interstitial reload, made once and reused.
    std::function<void()> reloadInterstitial;
};

}  // namespace game
