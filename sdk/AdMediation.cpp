/*
 * Plays the ad SDK's part by a clock and a queue. Each request puts the messages it would cause
 * into `pending_` with a due time, and `Update` advances the clock and hands the due ones to the
 * sink. Nothing is sent from inside a request, so even an immediate error waits for the next
 * `Update`.
 */
#include "sdk/AdMediation.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

namespace sdk {

namespace {

constexpr const char* RewardEvent = "OnRewardVideoEvent";
constexpr const char* InterstitialEvent = "OnInterstitalVideoEvent";  // the protocol's own spelling
constexpr const char* BannerEvent = "OnBannerEvent";

/// The message a rewarded-video step sends: the protocol's message where it has one, the SDK callback
/// otherwise.
PlatformMessage RewardedMessage(const std::string& callback) {
    if (callback == "opened") return ProtocolMessage(RewardEvent, "Show");
    if (callback == "clicked") return ProtocolMessage(RewardEvent, "Click");
    if (callback == "ended") return ProtocolMessage(RewardEvent, "Complete");
    if (callback == "rewarded") return ProtocolMessage(RewardEvent, "Reward");
    if (callback == "closed") return ProtocolMessage(RewardEvent, "Close");
    return {"onRewardedVideoAdStarted", ""};
}

}  // namespace

PlatformMessage ProtocolMessage(std::string_view method, std::string_view params) {
    nlohmann::json json = {{"method", method}, {"params", params}};
    return {"OnMessage", json.dump()};
}

AdMediation::AdMediation(SdkSettings settings, MessageSink sink)
    : settings_(std::move(settings)), sink_(std::move(sink)) {}

void AdMediation::Schedule(double delay, PlatformMessage message, Effect effect) {
    // The running order number decides between messages due at the same time.
    pending_.push_back({now_ + delay, nextOrder_++, std::move(message), effect});
}

void AdMediation::Deliver(const PlatformMessage& message) const {
    if (!sink_) return;
    if (settings_.callbacksFromThread) {
        // The thread is joined at once, so messages stay in order and the captured references
        // outlive it.
        std::thread([this, &message] { sink_(message); }).join();
    } else {
        sink_(message);
    }
}

void AdMediation::Update(double seconds) {
    now_ += seconds;
    std::vector<Scheduled> due;
    // Messages still in the future stay in front; one due exactly now goes out.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [this](const Scheduled& s) { return s.due > now_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Delivered after the queue is settled: a sink may request the next ad at once.
    for (const auto& s : due) {
        // The state changes before the message is sent, so a sink that shows the ad on "Ready"
        // finds it ready.
        if (s.effect != Effect::None) {
            interstitialLoading_ = false;
            interstitialReady_ = s.effect == Effect::InterstitialReady;
        }
        Deliver(s.message);
    }
}

void AdMediation::ShowRewardedVideo() {
    const RewardedSettings& r = settings_.rewarded;
    if (!r.fill || r.showFails) {
        Schedule(0.0, ProtocolMessage(RewardEvent, "Error"));
        return;
    }
    double at = 0.0;
    double closedAt = -1.0;
    for (const auto& step : r.steps) {
        // Delays add up: steps of 1, 2 and 5 seconds fall due at 1, 3 and 8. A skipped reward
        // still adds its delay.
        at += step.delay;
        if (step.callback == "rewarded" && r.reward != "normal") continue;
        if (step.callback == "closed") closedAt = at;
        Schedule(at, RewardedMessage(step.callback));
    }
    // A late reward comes in the frame after the close: strictly later on the clock.
    if (r.reward == "after_close")
        Schedule((closedAt < 0.0 ? at : closedAt) + 1e-3, RewardedMessage("rewarded"));
}

void AdMediation::LoadInterstitial() {
    // Repeated requests are ignored while an ad is loading or ready; a failed load clears the
    // flag, so another can follow.
    if (interstitialReady_ || interstitialLoading_) return;
    const InterstitialSettings& i = settings_.interstitial;
    if (i.fill) {
        interstitialLoading_ = true;
        Schedule(i.loadDelay, ProtocolMessage(InterstitialEvent, "Ready"), Effect::InterstitialReady);
    } else {
        interstitialLoading_ = true;
        Schedule(i.loadDelay, ProtocolMessage(InterstitialEvent, "Error"), Effect::InterstitialFailed);
    }
}

void AdMediation::ShowInterstitial() {
    const InterstitialSettings& i = settings_.interstitial;
    if (!interstitialReady_) {
        Schedule(0.0, ProtocolMessage(InterstitialEvent, "Error"));
        return;
    }
    // Used up at once, so the next ad can be loaded before this one closes.
    interstitialReady_ = false;
    Schedule(i.showDelay, {"onInterstitialAdOpened", ""});
    if (i.click) Schedule(i.showDelay, ProtocolMessage(InterstitialEvent, "Click"));
    // A `showDelay` of 0.5 opens at 0.5 and closes at 1.0.
    Schedule(2.0 * i.showDelay, ProtocolMessage(InterstitialEvent, "Close"));
}

void AdMediation::LoadBanner() {
    // Banners keep no state, so each call schedules its own answer.
    const BannerSettings& b = settings_.banner;
    if (b.fill)
        Schedule(b.loadDelay, {"onBannerAdLoaded", ""});
    else
        Schedule(b.loadDelay, ProtocolMessage(BannerEvent, "Error"));
}

}  // namespace sdk
