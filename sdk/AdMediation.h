#pragma once

#include <cstdint>
#include <vector>

#include "sdk/PlatformMessage.h"
#include "sdk/SdkSettings.h"

namespace sdk {

/// The ad-mediation SDK: rewarded videos, interstitials and banners. Headless, no ad is ever drawn: each
/// request answers with the platform's messages after the delays of its settings, delivered to the sink on
/// `Update`. The settings ("ads" of sdk.json, or `Settings()` in tests) switch every failure mode.
class AdMediation {
public:
    AdMediation(SdkSettings settings, MessageSink sink);

    /// The behaviour; changes apply to the next request.
    SdkSettings& Settings() { return settings_; }

    /// Advances the stand-in's clock and delivers every message now due, oldest first. With
    /// `callbacksFromThread`, each message is delivered from a thread of its own (joined before the next).
    void Update(double seconds);
    /// Messages scheduled and not yet delivered.
    std::size_t Pending() const { return pending_.size(); }

    void LoadRewardedVideo() {}
    /// A video can be shown (the fill setting; the stand-in keeps one loaded).
    bool IsRewardedVideoAvailable() const { return settings_.rewarded.fill; }
    bool IsRewardedVideoReady() const { return settings_.rewarded.fill; }
    bool IsRewardedVideoLoading() const { return false; }
    /// Plays a video: its steps in order, or an error when none is available or the show fails.
    void ShowRewardedVideo();

    /// Loads one interstitial: ready after the load delay, or load failed without fill.
    void LoadInterstitial();
    bool IsInterstitialReady() const { return interstitialReady_; }
    /// Shows the loaded interstitial (opened, clicked when set, closed), or an error when none is ready.
    void ShowInterstitial();

    /// Loads a banner: loaded after the load delay, or failed without fill.
    void LoadBanner();

private:
    /// What a delivery changes in the stand-in itself.
    enum class Effect { None, InterstitialReady, InterstitialFailed };

    void Schedule(double delay, PlatformMessage message, Effect effect = Effect::None);
    void Deliver(const PlatformMessage& message) const;

    struct Scheduled {
        double due;
        std::uint64_t order;
        PlatformMessage message;
        Effect effect;
    };

    SdkSettings settings_;
    MessageSink sink_;
    std::vector<Scheduled> pending_;
    double now_ = 0.0;
    std::uint64_t nextOrder_ = 0;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
};

}  // namespace sdk
