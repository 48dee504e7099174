/*
 * Runs the start-up work in two guarded phases, then keeps serving the ad flows as their host.
 * Awake installs the launcher as host, loads the data, publishes the battle hub and instantiates
 * the templates, and Start subscribes the interstitial handlers. From then on an ad event travels
 * from handler to main-thread task to a single-shot listener, and a close or failure also
 * schedules the next load. The run guards and step list are static, while the listeners and
 * preload flags live in the single instance.
 */
#include "game/boot/GameLauncher.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/TextFormat.h"
#include "engine/scene/Time.h"
#include "game/boot/GameLoader.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/Texts.h"
#include "game/core/TimerDelay.h"
#include "game/core/ads/AdSdk.h"
#include "game/core/ads/AdSdkEvents.h"
#include "game/core/audio/SoundFxManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/config/GameConfig.h"
#include "game/data/profile/UserData.h"
#include "game/world/BattleManager.h"
#include "sdk/Activity.h"
#include "sdk/Analytics.h"

namespace game {

// ResetForTests assigns a fresh value to this same object, so references to it and captured `this`
// pointers stay valid.
GameLauncher& GameLauncher::Instance() {
    static GameLauncher instance;
    return instance;
}

sdk::Activity& GameLauncher::GetActivity() {
    static sdk::Activity& activity = sdk::Activity::Current();
    return activity;
}

// Awake and Start push a step's name after its work, so the last entry shows how far start-up got.
std::vector<std::string>& GameLauncher::StepsRun() {
    static std::vector<std::string> steps;
    return steps;
}

void GameLauncher::ResetForTests() {
    IsAwaked = false;
    IsStarted = false;
    GameLoader::StartUpFailure.clear();
    // Uninstalls the host only when it is this launcher, so a host installed by someone else stays
    // in place.
    if (&AdSdkHost::Get() == &Instance()) AdSdkHost::Install(nullptr);
    // Drops the listeners, the preload flags and the cached reload closure; the static guards and
    // steps are not part of the object and are cleared separately.
    Instance() = GameLauncher();
    StepsRun().clear();
}

void GameLauncher::Awake(const std::vector<std::shared_ptr<const engine::Template>>& objects) {
    if (IsAwaked) return;
    // Set before the work, so a call made while the objects are being instantiated returns at
    // once.
    IsAwaked = true;
    auto& steps = StepsRun();
    AdSdkHost::Install(this);
    GameDataManager::InitDatas();
    steps.push_back("datas");
    BattleManager::Current = std::make_shared<BattleManager>();
    // Effect sounds by name follow the hub's switch from now on.
    SoundFxManager::battleSoundsEnabled = [] {
        // Reads the hub at each call, so a replaced hub is followed; with no hub, sounds count as
        // enabled.
        return !BattleManager::Current || BattleManager::Current->IsEnableSounds;
    };
    steps.push_back("battle manager");
    // The remote configuration, made among the objects, reaches the launcher through these.
    GameConfigCallouts::PreregisterNotificaton = [] { Instance().PreregisterNotificaton(); };
    GameConfigCallouts::PreloadInsterstitial = [] { Instance().PreloadInsterstitial(); };
    GameConfigCallouts::PreloadBanner = [] { Instance().PreloadBanner(); };
    for (const auto& object : objects)
        if (object) object->Instantiate();
    // Counts the list's entries, null ones included: three entries with one null give "objects 3"
    // after two instantiations.
    steps.push_back("objects " + std::to_string(objects.size()));
    engine::Application::SetSleepTimeout(engine::Application::NeverSleep);
    steps.push_back("sleep timeout");
    GameDataManager::Start();
    steps.push_back("profile start");
    sdk::Analytics& analytics = GameHelper::AnalyticsSdk();
    analytics.Start(GameDataManager::AnalyticsAppKey(), "banana");
    analytics.SetDebugLog(engine::Application::IsDebugBuild());
    analytics.SetUserLevel(UserData::UserLevel);
    steps.push_back("analytics");
}

void GameLauncher::Start() {
    if (IsStarted) return;
    IsStarted = true;
    auto& steps = StepsRun();
    AdSdk::Agent().onGameReady();
    steps.push_back("game ready");
    GameHelper::TTSetCustomHeader(UserData::UserLevel, 0, 0, 0, 0, 0);
    GameHelper::TTLogEvent("gt_module_conversion", {"module_id", "1", "module_name", "初始化"});
    GameHelper::TTLogEvent("gt_init_info", {"coin_type", "钻石", "coin_left", UserData::Diamond});
    steps.push_back("start-up events");
    // The handlers are subscribed before the preload below, so the outcome of that first load
    // finds them in place.
    AdSdkEvents::onInterstitialAdReadyEvent.Subscribe(this, &GameLauncher::onInterstitialAdReadyEvent);
    AdSdkEvents::onInterstitialAdLoadFailedEvent.Subscribe(this,
                                                           &GameLauncher::onInterstitialAdLoadFailedEvent);
    AdSdkEvents::onInterstitialAdClickedEvent.Subscribe(this, &GameLauncher::onInterstitialAdClickedEvent);
    AdSdkEvents::onInterstitialAdOpenedEvent.Subscribe(this, &GameLauncher::onInterstitialAdOpenedEvent);
    AdSdkEvents::onInterstitialAdClosedEvent.Subscribe(this, &GameLauncher::onInterstitialAdClosedEvent);
    // Skipped when an earlier PreloadAds call already went through the sequence.
    if (AdSdkEvents::requestedIDFA && !preloadedAds) PreloadAds();
    steps.push_back("ad callbacks");
    engine::Time::SetTargetFrameRate(StaticDatas::targetFrameRate);
    steps.push_back("frame rate " + std::to_string(StaticDatas::targetFrameRate));
}

void GameLauncher::OnApplicationPause(bool isPaused) {
    AdSdk::Agent().onApplicationPause(isPaused);
}

void GameLauncher::OnApplicationQuit() {
    engine::Log::Debug("Application ending after " + engine::TextFormat::General(engine::Time::GameTime()) +
                       " seconds");
}

void GameLauncher::OnDestroy() {
    engine::Log::Debug("onDestroy");
}

void GameLauncher::OnHideGame(bool isGameShown) {
    engine::Log::Warning(std::string("FB: Is game shown: ") + (isGameShown ? "True" : "False"));
}

void GameLauncher::PreregisterNotificaton() {
    if (!preregisterNotificaton && StaticDatas::IsLocalPush) preregisterNotificaton = true;
}

// ---- Ads ------------------------------------------------------------------------------------

void GameLauncher::PreloadAds() {
    try {
        PreloadInsterstitial();
        AdSdk::Agent().loadRewardedVideo();
        PreloadBanner();
    } catch (const std::exception& e) {
        engine::Log::Error("PreloadAds: {}", e.what());
    }
    // Set after a caught error too: if the rewarded video load throws, the banner is skipped and
    // Start still won't repeat the sequence.
    preloadedAds = true;
}

void GameLauncher::PreloadInsterstitial() {
    // While interstitials are off the flag stays false, so a later call can still make the first
    // load once they are on.
    if (preloadedInsterstitial || !StaticDatas::IsInsterstitial) return;
    preloadedInsterstitial = true;
    AdSdk::Agent().loadInterstitial();
    engine::Log::Debug("PreloadedInsterstitial");
}

void GameLauncher::PreloadBanner() {
    if (preloadBanner || !StaticDatas::IsBanner) return;
    preloadBanner = true;
    OpenBanner();
    engine::Log::Debug("PreloadBanner");
}

void GameLauncher::OpenBanner() {
    AdSdk::Agent().loadBanner();
}

void GameLauncher::RunOnce(std::function<void()>& listener) {
    if (!listener) return;
    // Moved out and cleared before the call, so a listener that registers a successor does not
    // have it wiped afterwards.
    auto run = std::move(listener);
    listener = nullptr;
    run();
}

void GameLauncher::onInterstitialAdReadyEvent() {}

void GameLauncher::onInterstitialAdLoadFailedEvent(AdError error) {
    engine::Log::Debug("onInterstitialAdLoadFailedEvent: " + error.ToString());
    // Only the log line runs on the event's own thread; the listeners and the reload are touched
    // in the queued task.
    Utils::MainThreadDispatcher::AddTask([this] { InterstitialOver(5.0f); });
}

void GameLauncher::onInterstitialAdOpenedEvent() {
    Utils::MainThreadDispatcher::AddTask([this] { RunOnce(OnInterstitialShowListener); });
}

void GameLauncher::onInterstitialAdClickedEvent() {
    Utils::MainThreadDispatcher::AddTask([this] { RunOnce(OnInterstitialAdClickedListener); });
}

void GameLauncher::onInterstitialAdClosedEvent() {
    engine::Log::Debug("onInterstitialAdClosedEvent ");
    Utils::MainThreadDispatcher::AddTask([this] { InterstitialOver(1.0f); });
}

// With interstitials off only the reload is skipped; the end listener and the overlay event still
// run, so the flow that was waiting can go on. With them on, a load that keeps failing is retried
// 5 s after each failure.
void GameLauncher::InterstitialOver(float reloadDelay) {
    if (StaticDatas::IsInsterstitial) {
        if (!reloadInterstitial) reloadInterstitial = [] { AdSdk::Agent().loadInterstitial(); };
        TimerDelay::Schedule(reloadDelay, reloadInterstitial);
    }
    RunOnce(OnInterstitialEndListener);
    EventDispatcher::TriggerEvent(Texts::EventShowLoading, false);
}

int GameLauncher::UserLevel() {
    return UserData::UserLevel;
}

void GameLauncher::VideoPause() {
    if (GameLoader* loader = GameLoader::Instance()) loader->VideoPause();
}

void GameLauncher::VideoResume() {
    if (GameLoader* loader = GameLoader::Instance()) loader->VideoResume();
}

// The tuning getters read StaticDatas at each call, so a changed value shows on the next read.
bool GameLauncher::IsInsterstitial() {
    return StaticDatas::IsInsterstitial;
}

float GameLauncher::InsterstialInterval() {
    return StaticDatas::InsterstialInterval;
}

void GameLauncher::SetInsterstialInterval(float interval) {
    // Stored outside the launcher, so ResetForTests does not restore the earlier interval.
    StaticDatas::InsterstialInterval = interval;
}

bool GameLauncher::IsRewardRetry() {
    return StaticDatas::IsRewardRetry;
}

float GameLauncher::RewardRetryWaitTime() {
    return StaticDatas::RewardRetryWaitTime;
}

float GameLauncher::RewardLoadWaitTime() {
    return StaticDatas::RewardLoadWaitTime;
}

}  // namespace game
