#pragma once

#include <functional>

namespace game {

/// What the ad flows of the core services need from the layers above them: the profile's account level,
/// the game's video pause, the ad tuning constants and the launcher's side of interstitials and preloads.
/// Core cannot see those layers; the launcher installs itself when it starts (GameLauncher::Awake) and
/// tests install fakes. Until then the defaults answer: level 0, no pause, interstitials, banners and
/// retries off, nothing to preload.
class AdSdkHost {
public:
    using Action = std::function<void()>;

    virtual ~AdSdkHost() = default;

    /// The player's account level.
    virtual int UserLevel() { return 0; }
    /// Holds the game's video pause while a video or an interstitial plays.
    virtual void VideoPause() {}
    /// Releases the video pause.
    virtual void VideoResume() {}

    /// Interstitials are on.
    virtual bool IsInsterstitial() { return false; }
    /// Seconds of game time between two interstitials; the platform may change it.
    virtual float InsterstialInterval() { return 0.0f; }
    /// Replaces the seconds between two interstitials (the platform's value).
    virtual void SetInsterstialInterval(float) {}
    /// The launcher's single-shot listener of the shown interstitial's close or failure (an empty action
    /// clears it).
    virtual void SetInterstitialEndListener(Action) {}
    /// The single-shot listener of the interstitial's opening.
    virtual void SetInterstitialShowListener(Action) {}
    /// The single-shot listener of a tap on the interstitial.
    virtual void SetInterstitialAdClickedListener(Action) {}
    /// Loads the interstitials, videos and banners once the platform may serve them.
    virtual void PreloadAds() {}

    /// The retry of a rewarded video that is not ready is on.
    virtual bool IsRewardRetry() { return false; }
    /// Seconds the retry waits in all for a video to become ready.
    virtual float RewardRetryWaitTime() { return 0.0f; }
    /// Seconds the retry waits between two loads.
    virtual float RewardLoadWaitTime() { return 0.0f; }

    /// The installed host, or the defaults.
    static AdSdkHost& Get() { return host ? *host : Defaults(); }
    /// Installs the host (null: back to the defaults); it must outlive its installation.
    static void Install(AdSdkHost* installed) { host = installed; }
    /// True when a host is installed.
    static bool Installed() { return host != nullptr; }

private:
    static AdSdkHost& Defaults() {
        static AdSdkHost defaults;
        return defaults;
    }
    static inline AdSdkHost* host = nullptr;
};

}  // namespace game
