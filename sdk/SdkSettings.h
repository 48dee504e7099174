#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

/// One callback of a shown rewarded video and how long after the previous one it arrives.
struct RewardedStep {
    std::string callback;  ///< "opened", "started", "clicked", "ended", "rewarded" or "closed"
    double delay = 0.0;    ///< seconds after the previous step (after the show for the first)
};

/// How the rewarded-video stand-in behaves.
struct RewardedSettings {
    bool fill = true;        ///< false: no video is ever available
    bool showFails = false;  ///< a show reports an error instead of playing
    /// "normal" (the order as given), "none" (closed without a reward) or "after_close" (the reward
    /// arrives after the close, a frame later).
    std::string reward = "normal";
    std::vector<RewardedStep> steps = {
        {"opened", 0.1}, {"started", 0.0}, {"ended", 0.5}, {"rewarded", 0.0}, {"closed", 0.1}};
};

/// How the interstitial stand-in behaves.
struct InterstitialSettings {
    bool fill = true;        ///< false: every load fails
    bool click = false;      ///< a shown interstitial is clicked before it closes
    double loadDelay = 0.5;  ///< seconds from load to ready (or load failed)
    double showDelay = 0.1;  ///< seconds from show to opened, and from opened to closed
};

/// How the banner stand-in behaves.
struct BannerSettings {
    bool fill = true;  ///< false: every load fails
    double loadDelay = 0.5;
};

/// What the rating and consent prompts answer.
struct PromptSettings {
    std::string rating = "later";  ///< "rated", "later" or "dismissed"
    bool consent = true;           ///< the player accepts the consent prompt
};

/// The stand-ins' behaviour, read from "sdk.json" in the data folder. Every field is optional; a field of
/// the wrong type is reported and keeps its default.
struct SdkSettings {
    bool callbacksFromThread = false;  ///< ad callbacks arrive from another thread
    RewardedSettings rewarded;
    InterstitialSettings interstitial;
    BannerSettings banner;
    PromptSettings prompts;
    /// The publisher's remote values answered by getConfigVersion, key to text.
    std::map<std::string, std::string, std::less<>> config;

    /// Reads settings from JSON text. Malformed text gives the defaults with an error line.
    static SdkSettings Parse(std::string_view text);
    /// Reads "sdk.json" in the folder; the defaults when the file is missing.
    static SdkSettings Load(const std::filesystem::path& dataFolder);
};

}  // namespace sdk
