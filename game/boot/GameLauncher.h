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
    /// The one launcher, made on first use and never destroyed.
    static GameLauncher& Instance();
    /// The platform's current activity, looked up on first use and kept for the process.
    static sdk::Activity& GetActivity();

    /// Awake has run in this process.
    static inline bool IsAwaked = false;
    /// Start has run in this process.
    static inline bool IsStarted = false;
    /// PreloadAds has run.
    bool preloadedAds = false;
    /// The local notifications were pre-registered.
    bool preregisterNotificaton = false;

    /// Loads the data, makes the battle hub, instantiates the objects, keeps the screen awake, starts the
    /// profile and the analytics.
    void Awake(const std::vector<std::shared_ptr<const engine::Template>>& objects);
    /// Tells the platform the game is ready, sends the start-up analytics events and sets the frame rate.
    void Start();
    /// The loader's frame update; nothing to do.
    void OnUpdate() {}
    /// Tells the ad platform of the application's pause or resume.
    void OnApplicationPause(bool isPaused);
    /// Logs the game time the run lasted.
    void OnApplicationQuit();
    /// The loader is going: a debug line.
    void OnDestroy();
    /// The platform shows or hides the game: a warning line that says which.
    void OnHideGame(bool isGameShown);
    /// Pre-registers the local notifications once, when they are on.
    void PreregisterNotificaton();

    // ---- Ads --------------------------------------------------------------------------------

    /// Single-shot listener of the shown interstitial's close or failure.
    std::function<void()> OnInterstitialEndListener;
    /// Single-shot listener of its opening.
    std::function<void()> OnInterstitialShowListener;
    /// Single-shot listener of a tap on it.
    std::function<void()> OnInterstitialAdClickedListener;
    /// The first interstitial load was requested.
    bool preloadedInsterstitial = false;
    /// The first banner load was requested.
    bool preloadBanner = false;

    /// The interstitials, then a rewarded video, then the banner; an error ends the sequence.
    void PreloadAds() override;
    /// The first interstitial load, once, when interstitials are on.
    void PreloadInsterstitial();
    /// The first banner, once, when banners are on.
    void PreloadBanner();
    /// Asks the platform for a banner.
    void OpenBanner();

    // The interstitial handlers, subscribed to the ad events by Start. They may be called from any
    // thread: each hands its work to the main thread.
    /// An interstitial is ready: nothing to do.
    void onInterstitialAdReadyEvent();
    /// The load failed: the end listener runs, the loading overlay goes, and with interstitials on the
    /// next load follows 5 s later.
    void onInterstitialAdLoadFailedEvent(AdError error);
    /// The interstitial opened: the show listener runs.
    void onInterstitialAdOpenedEvent();
    /// The player tapped it: the click listener runs.
    void onInterstitialAdClickedEvent();
    /// It closed: the same, with the next load 1 s later.
    void onInterstitialAdClosedEvent();

    /// The profile's account level.
    int UserLevel() override;
    /// Sets the loader's video pause flag (nothing without a loader).
    void VideoPause() override;
    /// Clears the loader's video pause flag.
    void VideoResume() override;
    /// The tuning constant that turns interstitials on.
    bool IsInsterstitial() override;
    /// The tuning constant of the seconds between interstitials.
    float InsterstialInterval() override;
    /// Replaces that tuning constant.
    void SetInsterstialInterval(float interval) override;
    /// Keeps the listener of the interstitial's close or failure.
    void SetInterstitialEndListener(Action listener) override {
        OnInterstitialEndListener = std::move(listener);
    }
    /// Keeps the listener of the interstitial's opening.
    void SetInterstitialShowListener(Action listener) override {
        OnInterstitialShowListener = std::move(listener);
    }
    /// Keeps the listener of a tap on the interstitial.
    void SetInterstitialAdClickedListener(Action listener) override {
        OnInterstitialAdClickedListener = std::move(listener);
    }
    /// The tuning constant that turns the rewarded-video retry on.
    bool IsRewardRetry() override;
    /// The tuning constant of the retry's whole wait.
    float RewardRetryWaitTime() override;
    /// The tuning constant of the wait between two loads.
    float RewardLoadWaitTime() override;

    /// The platform SDKs start on their own: nothing to do.
    void InitSDK() {}
    /// Local notifications are registered by the platform: nothing to do.
    void registerNotificaton() {}
    /// Nothing to cancel: the game schedules no local notification.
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
