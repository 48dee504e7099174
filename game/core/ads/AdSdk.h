#pragma once

#include <memory>
#include <string>

namespace sdk {
class Activity;
class PublisherBridge;
}  // namespace sdk

namespace game {

/// An error the ad platform reported. The platform gives no detail here: every error the game makes has
/// code -1 and an empty description.
struct AdError {
    std::string description;
    int code = -1;

    /// The platform's error code (-1 for every error the game makes).
    int getErrorCode() const { return code; }
    /// The same code, under the other name callers use.
    int getCode() const { return code; }
    /// The platform's text for the error (empty for every error the game makes).
    const std::string& getDescription() const { return description; }
    /// The code, " : " and the description.
    std::string ToString() const { return std::to_string(code) + " : " + description; }
};

/// Where a rewarded video was placed and what it grants. The platform's data never fills one here: reward
/// and click events pass null (an empty pointer).
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

/// The platform agent behind the ad facade. Each operation carries the name of the platform method it calls.
class AdSdkIAgent {
public:
    virtual ~AdSdkIAgent() = default;

    /// Tells the platform the application was paused (true) or resumed.
    virtual void onApplicationPause(bool isPaused) = 0;
    /// Tells the platform the start-up is done and the game can be shown.
    virtual void onGameReady() = 0;

    /// Asks the platform to load a rewarded video; the outcome arrives as a platform message.
    virtual void loadRewardedVideo() = 0;
    /// Shows a video; the placement is not passed on to the platform.
    virtual void showRewardedVideo(const std::string& placementName) = 0;
    /// True when the platform has a rewarded video to show.
    virtual bool isRewardedVideoAvailable() = 0;
    /// True when a loaded rewarded video is ready to show now.
    virtual bool isRewardedVideoReady() = 0;
    /// True while a rewarded video load is under way.
    virtual bool isRewardedVideoLoading() = 0;

    /// Asks the platform to load an interstitial.
    virtual void loadInterstitial() = 0;
    /// Shows the loaded interstitial; its opening, click and close arrive as platform messages.
    virtual void showInterstitial() = 0;
    /// True when a loaded interstitial can be shown now.
    virtual bool isInterstitialReady() = 0;

    /// Asks the platform to load a banner.
    virtual void loadBanner() = 0;
    /// Removes the banner for good (a new one must be loaded).
    virtual void destroyBanner() = 0;
    /// Shows the loaded banner.
    virtual void displayBanner() = 0;
    /// Hides the banner, keeping it loaded.
    virtual void hideBanner() = 0;

    /// Sends an analytics event with its parameters as a JSON object text.
    virtual void logEvent(const std::string& name, const std::string& json) = 0;
    /// Sets the account level and the scene the platform's analytics events are tagged with.
    virtual void setCustomHeader(int level, int scene_id, int scene_lev) = 0;
    /// The platform's remote value for the key, else the default.
    virtual std::string getConfigVersion(const std::string& key, const std::string& defaultValue) = 0;

    /// Starts the publisher's account login.
    virtual void doLogin() = 0;
    /// Asks the publisher for the player's real-name verification.
    virtual void getVerifiedInfo() = 0;
    /// Reports the player's role to the publisher.
    virtual void sendRoleInfo() = 0;
    /// Opens the publisher's page of its other games.
    virtual void getMoreGames() = 0;
};

/// The agent that calls the platform bridge's methods of the same name on the platform's current activity.
class AndroidAgent final : public AdSdkIAgent {
public:
    /// Says it was made (a debug line); the bridge is looked up on the first call.
    AndroidAgent();

    /// Does nothing: the platform side has no use for the pause.
    void onApplicationPause(bool isPaused) override;
    /// Calls "onGameReady" on the bridge.
    void onGameReady() override;

    /// Calls "loadRewardedVideo" on the bridge.
    void loadRewardedVideo() override;
    /// Calls "showRewardedVideo" without arguments: the placement stays with the game.
    void showRewardedVideo(const std::string& placementName) override;
    /// Asks the bridge's "isRewardedVideoAvailable" query.
    bool isRewardedVideoAvailable() override;
    /// Asks the bridge's "isRewardedVideoReady" query.
    bool isRewardedVideoReady() override;
    /// Asks the bridge's "isRewardedVideoLoading" query.
    bool isRewardedVideoLoading() override;

    /// Calls "loadInterstitial" on the bridge.
    void loadInterstitial() override;
    /// Calls "showInterstitial" on the bridge.
    void showInterstitial() override;
    /// Asks the bridge's "isInterstitialReady" query.
    bool isInterstitialReady() override;

    /// Calls "loadBanner" on the bridge.
    void loadBanner() override;
    /// Calls "destroyBanner" on the bridge.
    void destroyBanner() override;
    /// Calls "displayBanner" on the bridge.
    void displayBanner() override;
    /// Calls "hideBanner" on the bridge.
    void hideBanner() override;

    /// Calls "logEvent" with the name and the JSON text.
    void logEvent(const std::string& name, const std::string& json) override;
    /// Calls "setCustomHeader" with the three numbers.
    void setCustomHeader(int level, int scene_id, int scene_lev) override;
    /// The bridge's remote configuration value for the key, else the default.
    std::string getConfigVersion(const std::string& key, const std::string& defaultValue) override;

    /// Calls "doLogin" on the bridge.
    void doLogin() override;
    /// Calls "getVerifiedInfo" on the bridge.
    void getVerifiedInfo() override;
    /// Calls "sendRoleInfo" on the bridge.
    void sendRoleInfo() override;
    /// Calls "getMoreGames" on the bridge.
    void getMoreGames() override;

private:
    /// The bridge of the current activity, looked up on first use and kept for the process.
    static sdk::PublisherBridge& Bridge();
    static inline sdk::Activity* _androidBridge = nullptr;
};

/// The outgoing ad and publisher facade: `AdSdk::Agent().showRewardedVideo(...)`. Made on first use, it
/// lives for the process.
class AdSdk {
public:
    /// The platform agent of the one facade.
    static AdSdkIAgent& Agent();

private:
    AdSdk();
    static AdSdk& Instance();

    std::unique_ptr<AdSdkIAgent> _platformAgent;
};

}  // namespace game
