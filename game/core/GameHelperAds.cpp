/*
 * Plays rewarded videos and interstitials around one pattern: mute the music, raise the loading
 * overlay, pause the host, show the ad, then undo the mute and the pause. A rewarded request lives
 * in a shared VideoRequest captured by the AdSdkEvents handlers, and each handler hands its work
 * to MainThreadDispatcher. The handlers are subscribed before the video is shown, and ClearEvents
 * drops those of an earlier request. Interstitials use the listeners of AdSdkHost instead and are
 * spaced by an interval measured with GameTime.
 */
#include <charconv>
#include <memory>

#include "engine/app/App.h"
#include "engine/core/TextFormat.h"
#include "engine/net/HttpClient.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/MenuSettings.h"
#include "game/core/MessageBoxModel.h"
#include "game/core/Texts.h"
#include "game/core/ads/AdRewardSlot.h"
#include "game/core/ads/AdSdk.h"
#include "game/core/ads/AdSdkEvents.h"
#include "game/core/ads/AdSdkHost.h"
#include "game/core/audio/AudioController.h"

namespace game {

namespace {

using Utils::MainThreadDispatcher;

constexpr const char* kRewardedVideo = "激励视频";

void SetMusicVolume(float volume) {
    if (AudioController* audio = AudioController::Instance()) audio->BGMSetVolume(volume);
}

void RestoreMusic() {
    // The volume comes from the setting, not from a value saved before the ad, so a player with
    // sound off stays at 0.
    SetMusicVolume(MenuSettings::EnableVoice() ? 1.0f : 0.0f);
}

void ShowLoading(bool show) {
    EventDispatcher::TriggerEvent(Texts::EventShowLoading, show);
}

void ShowMessageBox(std::string content) {
    MessageBoxModel model;
    model.Content = std::move(content);
    EventDispatcher::TriggerEvent(Texts::EventShowMessageBox, true, std::move(model));
}

bool InternetReachable() {
    engine::App* app = engine::App::Current();
    // Without a running App there is nothing to ask, and the network counts as reachable.
    return !app || app->Http().GetReachability() != engine::Reachability::NotReachable;
}

/// One rewarded-video request, held by its handlers.
struct VideoRequest {
    // The three callbacks may be empty; each is tested before it is called or subscribed.
    std::function<void(const AdPlacement*)> reward;
    std::function<void()> end;
    std::function<void(const AdError&)> fail;
    std::string tag;
    // Level and map are fixed as text when the request starts, so events logged later still report
    // that moment.
    std::string strLevel;
    std::string strMapId;
    std::string positionType;
    /// The handlers' identity in the events.
    EventToken token;
    /// The reward was paid: a second grant of the same video pays nothing.
    bool granted = false;

    /// The first channel's record of the request.
    void LogPairs() const {
        GameHelper::LogEvent(tag, {"tag", tag, "level", strLevel, "map", strMapId});
        GameHelper::LogEvent(tag, {"tag", tag, "level", strLevel, "map", strMapId});
    }
    void SendShow() const {
        GameHelper::TTLogEvent(
            "gt_ad_show", {"ad_type", kRewardedVideo, "ad_position_type", positionType, "ad_position", tag,
                           "rit_id", AdRewardSlot::RewardCodeId, "rit_scene", 0});
    }
    void SendShowEnd(const char* result) const {
        GameHelper::TTLogEvent("gt_ad_show_end",
                               {"ad_type", kRewardedVideo, "ad_position_type", positionType, "ad_position",
                                tag, "result", result, "rit_id", AdRewardSlot::RewardCodeId});
    }
};

/// Ends the video's pause and overlay.
void FinishVideo() {
    // Resumes the host, so this function belongs on paths that have already called VideoPause.
    AdSdkHost::Get().VideoResume();
    ShowLoading(false);
    RestoreMusic();
}

void SubscribeReward(const std::shared_ptr<VideoRequest>& request) {
    AdSdkEvents::onRewardedVideoAdRewardedEvent.Subscribe(request->token, [request](const AdPlacement*) {
        MainThreadDispatcher::AddTask([request] {
            // Two reward events can queue two tasks before the first one unsubscribes; the flag
            // stops the second.
            if (request->granted) return;
            request->granted = true;
            AdSdkEvents::onRewardedVideoAdRewardedEvent.Unsubscribe(request->token);
            request->LogPairs();
            // The event's placement is not passed on: the callback gets a null pointer and must
            // not dereference it.
            if (request->reward) request->reward(nullptr);
            request->SendShowEnd("success");
        });
    });
}

// Every handler holds the shared_ptr, which keeps the request and its callbacks alive after
// PlayRewardVideo returns, until the handlers are dropped and their queued tasks have run.
void Subscribe(const std::shared_ptr<VideoRequest>& request) {
    const EventToken& token = request->token;
    AdSdkEvents::onRewardedVideoAdClickedEvent.Subscribe(token, [request](const AdPlacement*) {
        MainThreadDispatcher::AddTask([request] { request->LogPairs(); });
    });
    SubscribeReward(request);
    if (request->end) {
        // The close handler calls end as well, so a video that reports both its end and its close
        // runs the callback twice.
        AdSdkEvents::onRewardedVideoAdEndedEvent.Subscribe(
            token, [request] { MainThreadDispatcher::AddTask([request] { request->end(); }); });
    }
    AdSdkEvents::onRewardedVideoAdClosedEvent.Subscribe(token, [request] {
        MainThreadDispatcher::AddTask([request] {
            // Clearing has to come first, because it would also remove the reward handler
            // subscribed again below. If the reward task ran before the close, granted is already
            // true and nothing is subscribed again.
            AdSdkEvents::ClearEvents();
            // The platform may grant the video after its close: the reward stays listened for until it
            // comes or the next video starts.
            if (!request->granted) SubscribeReward(request);
            FinishVideo();
            if (request->end) request->end();
        });
    });
    AdSdkEvents::onRewardedVideoAdShowFailedEvent.Subscribe(token, [request](AdError error) {
        MainThreadDispatcher::AddTask([request, error] {
            AdSdkEvents::ClearEvents();
            FinishVideo();
            if (request->fail) request->fail(error);
            // A failed show is still reported as a show followed by its end, so the two events
            // stay paired here.
            request->SendShow();
            request->SendShowEnd("fail");
        });
    });
    AdSdkEvents::onRewardedVideoAdOpenedEvent.Subscribe(
        token, [request] { MainThreadDispatcher::AddTask([request] { request->SendShow(); }); });
}

/// The interval the platform sets, read as a decimal integer; the current one when it is not.
float PlatformInterval(float current) {
    // The range test comes before the cast because converting a float outside int's range is
    // undefined; NaN fails it too. Thus 30 is written as "30", while 30.5 goes through TextFormat.
    const bool whole =
        current >= -1e9f && current <= 1e9f && current == static_cast<float>(static_cast<int>(current));
    const std::string fallback =
        whole ? std::to_string(static_cast<int>(current)) : engine::TextFormat::General(current);
    const std::string text = AdSdk::Agent().getConfigVersion("ads_interstitial_time", fallback);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "45" gives 45, but "45s", "4.5" or an empty text keeps the
    // current interval.
    if (error != std::errc() || end != text.data() + text.size()) return current;
    return static_cast<float>(value);
}

}  // namespace

std::string GameHelper::GetPositionType(const std::string& tag) {
    const auto& types = Texts::VideoPositionTypes();
    auto it = types.find(tag);
    // An unmapped tag stands for its own type, unlike the two lookups below, which return nullopt.
    return it != types.end() ? it->second : tag;
}

std::optional<std::string> GameHelper::GetPositionScene(const std::string& tag) {
    const auto& scenes = Texts::VideoPositionScenes();
    auto it = scenes.find(tag);
    if (it == scenes.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> GameHelper::GetPosition(const std::string& tag) {
    const auto& positions = Texts::VideoPosition();
    auto it = positions.find(tag);
    if (it == positions.end()) return std::nullopt;
    return it->second;
}

// Exactly one request listens at a time. After a successful show this function returns at once,
// and the outcome arrives through the handlers; the offline and no-video cases are settled before
// it returns.
void GameHelper::PlayRewardVideo(std::function<void(const AdPlacement*)> reward, std::function<void()> end,
                                 std::function<void(const AdError&)> fail, const std::string& tag,
                                 int mapId) {
    auto request = std::make_shared<VideoRequest>();
    request->reward = std::move(reward);
    request->end = std::move(end);
    request->fail = std::move(fail);
    request->tag = tag;
    request->positionType = GetPositionType(tag);
    const int ritId = AdRewardSlot::RewardCodeId;
    TTLogEvent("gt_ad_button_click", {"ad_type", kRewardedVideo, "ad_position_type", request->positionType,
                                      "ad_position", tag, "rit_id", ritId});
    SetMusicVolume(0.0f);
    ShowLoading(true);
    request->strLevel = std::to_string(AdSdkHost::Get().UserLevel());
    request->strMapId = std::to_string(mapId);
    request->LogPairs();

    // The host is not paused yet, so only the overlay and the music are undone, without
    // FinishVideo. None of the callbacks runs on this path.
    if (!InternetReachable()) {
        ShowLoading(false);
        RestoreMusic();
        ShowMessageBox(Texts::String_CheckNetwork());
        return;
    }
    request->LogPairs();
    TTLogEvent("gt_ad_request", {"ad_type", kRewardedVideo, "rit_id", ritId});
    TTLogEvent("gt_ad_send",
               {"ad_type", kRewardedVideo, "rit_id", ritId, "ad_code", AdRewardSlot::RewardRequestCode});
    AdSdkHost::Get().VideoPause();

    // Each video is paired afresh; a reward still awaited from an earlier one is no longer.
    AdSdkEvents::ClearEvents();
    AdSdkEvents::BeginRewardedVideo();
    // Subscribing before the show call lets even an event raised during that call find its
    // handler.
    Subscribe(request);

    AdSdkIAgent& agent = AdSdk::Agent();
    if (agent.isRewardedVideoAvailable()) {
        agent.showRewardedVideo(GetPositionScene(tag).value_or(""));
        request->LogPairs();
        return;
    }
    // No video will raise an event for these handlers, so they are dropped, and the pause is
    // undone here. The caller hears of it through fail with code -1; end is not called.
    AdSdkEvents::ClearEvents();
    FinishVideo();
    ShowMessageBox(Texts::String_NoVideoContent());
    request->LogPairs();
    if (request->fail) request->fail(AdError{"", -1});
}

// The listener runs at once when no ad is shown, otherwise when the host reports the
// interstitial's end, so callers can continue their flow from it in both cases.
void GameHelper::PlayInterstitialAd(std::function<void()> listener, const std::string& tag, int level) {
    AdSdkHost& host = AdSdkHost::Get();
    host.SetInsterstialInterval(PlatformInterval(host.InsterstialInterval()));
    // With an interval of 60 and the last ad at 100, a call at 150 goes straight to the listener,
    // and one at 160 may show an ad.
    if (host.IsInsterstitial() && GameTime() - lastInterstitialTime >= host.InsterstialInterval()) {
        ShowLoading(true);
        SetMusicVolume(0.0f);
        // Drops the listener of an earlier interstitial, so it is not left in place if no ad is
        // ready now.
        host.SetInterstitialEndListener({});
        AdSdkIAgent& agent = AdSdk::Agent();
        if (agent.isInterstitialReady()) {
            host.SetInterstitialEndListener([listener] {
                AdSdkHost::Get().VideoResume();
                RestoreMusic();
                if (listener) listener();
            });
            // The tag is captured by value because the host keeps the listener after the caller's
            // reference may be gone.
            auto logTag = [tag] { LogEvent(tag, {"tag", tag}); };
            host.SetInterstitialShowListener(logTag);
            host.SetInterstitialAdClickedListener(logTag);
            host.VideoPause();
            agent.showInterstitial();
            LogEvent(tag, {"tag", tag, "level", level});
            // Stamped only when an ad was shown, so an attempt with no ad ready does not restart
            // the interval.
            lastInterstitialTime = GameTime();
            return;
        }
        ShowLoading(false);
        RestoreMusic();
    }
    if (listener) listener();
}

}  // namespace game
