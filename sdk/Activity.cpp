/*
 * Builds the process's one bridge and ad mediation pair, on first use or on `Reset`, and connects
 * them both ways.
 */
#include "sdk/Activity.h"

#include "engine/app/Application.h"
#include "sdk/AdMediation.h"
#include "sdk/PublisherBridge.h"

namespace sdk {

Activity& Activity::Instance() {
    static Activity activity;
    return activity;
}

Activity& Activity::Current() {
    Activity& activity = Instance();
    // The bridge marks a made activity, so after a `Reset` the settings file is not loaded here.
    if (!activity.bridge_) {
        const auto& folder = engine::Application::PersistentDataPath();
        activity.Make(folder, SdkSettings::Load(folder));
    }
    return activity;
}

Activity& Activity::Reset(const std::filesystem::path& dataFolder, SdkSettings settings) {
    Activity& activity = Instance();
    activity.Make(dataFolder, std::move(settings));
    return activity;
}

void Activity::Make(const std::filesystem::path& dataFolder, SdkSettings settings) {
    // The mediation refers to the bridge: it goes first, then the bridge it delivered to.
    ads_.reset();
    // Copies the settings, which are moved into the mediation below.
    bridge_ = std::make_unique<PublisherBridge>(dataFolder, settings);
    PublisherBridge* bridge = bridge_.get();
    ads_ = std::make_unique<AdMediation>(
        std::move(settings), [bridge](const PlatformMessage& message) { bridge->Deliver(message); });
    bridge_->AttachAds(ads_.get());
}

void Activity::Update(double seconds) {
    ads_->Update(seconds);
}

// Defined here, where both owned types are complete; the mediation is destroyed before the bridge.
Activity::~Activity() = default;

}  // namespace sdk
