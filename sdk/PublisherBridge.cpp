/*
 * Records what the game sends the platform and routes the ad methods by name to the attached ad
 * object. In the other direction, Deliver hands messages to the handler, or queues them until
 * SetMessageHandler supplies one.
 */
#include "sdk/PublisherBridge.h"

#include <utility>

#include "sdk/AdMediation.h"

namespace sdk {

namespace {

// Visiting each variant keeps its JSON type: the arguments "a", 3 and true become ["a",3,true]
// rather than texts.
nlohmann::ordered_json Record(std::string_view method, const std::vector<BridgeValue>& args) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& arg : args) std::visit([&list](const auto& v) { list.push_back(v); }, arg);
    return {{"method", method}, {"args", std::move(list)}};
}

}  // namespace

PublisherBridge::PublisherBridge(const std::filesystem::path& dataFolder, SdkSettings settings)
    : settings_(std::move(settings)), trace_(dataFolder, "bridge.jsonl") {}

void PublisherBridge::Call(std::string_view method, const std::vector<BridgeValue>& args) {
    // Recorded before the ads check, so calls without an ad object and unknown methods are traced
    // as well.
    trace_.Append(Record(method, args));
    // The bridge never deletes ads_, so the attached object must outlive its use here.
    if (!ads_) return;
    if (method == "loadRewardedVideo")
        ads_->LoadRewardedVideo();
    else if (method == "showRewardedVideo")
        ads_->ShowRewardedVideo();
    else if (method == "loadInterstitial")
        ads_->LoadInterstitial();
    else if (method == "showInterstitial")
        ads_->ShowInterstitial();
    else if (method == "loadBanner")
        ads_->LoadBanner();
}

bool PublisherBridge::Query(std::string_view method) {
    bool result = false;
    if (ads_) {
        if (method == "isRewardedVideoAvailable")
            result = ads_->IsRewardedVideoAvailable();
        else if (method == "isRewardedVideoReady")
            result = ads_->IsRewardedVideoReady();
        else if (method == "isRewardedVideoLoading")
            result = ads_->IsRewardedVideoLoading();
        else if (method == "isInterstitialReady")
            result = ads_->IsInterstitialReady();
    }
    // Recorded after the answer is known, so that the call and its result share one line.
    auto line = Record(method, {});
    line["result"] = result;
    trace_.Append(line);
    return result;
}

std::string PublisherBridge::GetConfigVersion(std::string_view key, std::string_view fallback) {
    auto it = settings_.config.find(key);
    std::string result = it != settings_.config.end() ? it->second : std::string(fallback);
    auto line = Record("getConfigVersion", {std::string(key), std::string(fallback)});
    line["result"] = result;
    trace_.Append(line);
    return result;
}

// An empty handler unregisters the current one, and messages queue again.
void PublisherBridge::SetMessageHandler(MessageSink handler) {
    handler_ = std::move(handler);
    if (!handler_) return;
    // The queue is emptied before the loop: a handler that calls Deliver is then called directly
    // and cannot change the vector being iterated.
    auto waiting = std::exchange(waiting_, {});
    for (const auto& message : waiting) handler_(message);
}

void PublisherBridge::Deliver(PlatformMessage message) {
    if (handler_)
        handler_(message);
    else
        waiting_.push_back(std::move(message));
}

}  // namespace sdk
