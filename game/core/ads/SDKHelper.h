#pragma once

#include <map>
#include <string>

namespace game {

/// The facade of the data-consent and attribution SDKs. Neither ships with this game, so every call but
/// Init does nothing and consent always reads as given; the consent screen and the main menu still call
/// them where the SDKs expect to hear of it.
class SDKHelper {
public:
    static inline bool inited = false;

    static void Init() { inited = true; }
    static bool IsPersonalizedAdAgree() { return true; }
    static void SetPersonalizedAdAgree(bool) {}
    static void LogGdprPageShow() {}
    static void LogGdprAgree() {}
    static void PlayVideo() {}
    static void StopPlayVideo() {}
    static void LogBuy(const std::string&) {}
    static void LogByBranch(const std::string&) {}
    static void LogByBranch(const std::string&, const std::map<std::string, std::string>&) {}
    static void LogCustomEvent(const std::string&, const std::string&) {}
    static void OnInterstitialRequest(const std::string&, bool) {}
    static void OnInterstitialShow(const std::string&) {}
    static void OnInterstitialClick(const std::string&) {}
    static void OnInterstitialClose(const std::string&) {}
    static void OnRewardRequest(const std::string&, bool) {}
    static void OnRewardOpen(const std::string&) {}
    static void OnRewardShow(const std::string&) {}
    static void OnRewardClick(const std::string&) {}
    static void OnRewardFinish(const std::string&) {}
    static void OnRewardClose(const std::string&) {}
};

}  // namespace game
