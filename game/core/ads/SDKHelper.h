#pragma once

#include <map>
#include <string>

namespace game {

/// The facade of the data-consent and attribution SDKs. Neither ships with this game, so every call but
/// Init does nothing and consent always reads as given; the consent screen and the main menu still call
/// them where the SDKs expect to hear of it.
class SDKHelper {
public:
    /// Init has run.
    static inline bool inited = false;

    /// Marks the SDKs as started.
    static void Init() { inited = true; }
    /// Whether the player allowed personalised ads: always yes.
    static bool IsPersonalizedAdAgree() { return true; }
    /// The player's answer on personalised ads, for the consent SDK.
    static void SetPersonalizedAdAgree(bool) {}
    /// The consent screen was shown.
    static void LogGdprPageShow() {}
    /// The player accepted the consent screen.
    static void LogGdprAgree() {}
    /// A video ad started, for the attribution SDK.
    static void PlayVideo() {}
    /// The video ad stopped.
    static void StopPlayVideo() {}
    /// A purchase of the named product.
    static void LogBuy(const std::string&) {}
    /// An attribution event by name.
    static void LogByBranch(const std::string&) {}
    /// An attribution event by name, with its parameters.
    static void LogByBranch(const std::string&, const std::map<std::string, std::string>&) {}
    /// A custom attribution event with one value.
    static void LogCustomEvent(const std::string&, const std::string&) {}
    /// An interstitial was asked for at the placement; the flag says whether one was ready.
    static void OnInterstitialRequest(const std::string&, bool) {}
    /// The interstitial of the placement was shown.
    static void OnInterstitialShow(const std::string&) {}
    /// The interstitial of the placement was tapped.
    static void OnInterstitialClick(const std::string&) {}
    /// The interstitial of the placement was closed.
    static void OnInterstitialClose(const std::string&) {}
    /// A rewarded video was asked for at the placement; the flag says whether one was ready.
    static void OnRewardRequest(const std::string&, bool) {}
    /// The rewarded video of the placement opened.
    static void OnRewardOpen(const std::string&) {}
    /// The rewarded video of the placement started playing.
    static void OnRewardShow(const std::string&) {}
    /// The rewarded video of the placement was tapped.
    static void OnRewardClick(const std::string&) {}
    /// The rewarded video of the placement played to its end.
    static void OnRewardFinish(const std::string&) {}
    /// The rewarded video of the placement was closed.
    static void OnRewardClose(const std::string&) {}
};

}  // namespace game
