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

    int getErrorCode() const { return code; }
    int getCode() const { return code; }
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

    virtual void onApplicationPause(bool isPaused) = 0;
    virtual void onGameReady() = 0;

    virtual void loadRewardedVideo() = 0;
    /// Shows a video; the placement is not passed on to the platform.
    virtual void showRewardedVideo(const std::string& placementName) = 0;
    virtual bool isRewardedVideoAvailable() = 0;
    virtual bool isRewardedVideoReady() = 0;
    virtual bool isRewardedVideoLoading() = 0;

    virtual void loadInterstitial() = 0;
    virtual void showInterstitial() = 0;
    virtual bool isInterstitialReady() = 0;

    virtual void loadBanner() = 0;
    virtual void destroyBanner() = 0;
    virtual void displayBanner() = 0;
    virtual void hideBanner() = 0;

    virtual void logEvent(const std::string& name, const std::string& json) = 0;
    virtual void setCustomHeader(int level, int scene_id, int scene_lev) = 0;
    /// The platform's remote value for the key, else the default.
    virtual std::string getConfigVersion(const std::string& key, const std::string& defaultValue) = 0;

    virtual void doLogin() = 0;
    virtual void getVerifiedInfo() = 0;
    virtual void sendRoleInfo() = 0;
    virtual void getMoreGames() = 0;
};

/// The agent that calls the platform bridge's methods of the same name on the platform's current activity.
class AndroidAgent final : public AdSdkIAgent {
public:
    AndroidAgent();

    void onApplicationPause(bool isPaused) override;
    void onGameReady() override;

    void loadRewardedVideo() override;
    void showRewardedVideo(const std::string& placementName) override;
    bool isRewardedVideoAvailable() override;
    bool isRewardedVideoReady() override;
    bool isRewardedVideoLoading() override;

    void loadInterstitial() override;
    void showInterstitial() override;
    bool isInterstitialReady() override;

    void loadBanner() override;
    void destroyBanner() override;
    void displayBanner() override;
    void hideBanner() override;

    void logEvent(const std::string& name, const std::string& json) override;
    void setCustomHeader(int level, int scene_id, int scene_lev) override;
    std::string getConfigVersion(const std::string& key, const std::string& defaultValue) override;

    void doLogin() override;
    void getVerifiedInfo() override;
    void sendRoleInfo() override;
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
