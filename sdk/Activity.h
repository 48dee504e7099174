#pragma once

#include <filesystem>
#include <memory>

#include "sdk/SdkSettings.h"

namespace sdk {

class AdMediation;
class PublisherBridge;

/// The platform's current activity: the publisher bridge with the ad mediation attached to it, one for the
/// process. The mediation's messages go to the bridge, which hands them to the game's registered handler.
class Activity {
public:
    /// The activity, made on first use over the persistent data folder and its "sdk.json".
    static Activity& Current();
    /// Makes the current activity afresh over the folder (memory only when empty) and the settings; the
    /// object stays the same, so references to it stay good (tests).
    static Activity& Reset(const std::filesystem::path& dataFolder, SdkSettings settings);

    PublisherBridge& Bridge() { return *bridge_; }
    AdMediation& Ads() { return *ads_; }
    /// Advances the ad stand-in's clock (real seconds: videos play while the game is paused).
    void Update(double seconds);

    ~Activity();

private:
    Activity() = default;
    static Activity& Instance();
    void Make(const std::filesystem::path& dataFolder, SdkSettings settings);

    std::unique_ptr<PublisherBridge> bridge_;
    std::unique_ptr<AdMediation> ads_;
};

}  // namespace sdk
