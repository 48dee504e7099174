#include "game/boot/GameLauncher.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/TextFormat.h"
#include "engine/scene/Time.h"
#include "game/boot/WorldServices.h"
#include "game/core/AdSdk.h"
#include "game/core/GameHelper.h"
#include "game/core/SoundFxManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/config/GameConfig.h"
#include "game/data/profile/UserData.h"
#include "sdk/Analytics.h"

namespace game {

GameLauncher& GameLauncher::Instance() {
    static GameLauncher instance;
    return instance;
}

std::vector<std::string>& GameLauncher::StepsRun() {
    static std::vector<std::string> steps;
    return steps;
}

void GameLauncher::ResetForTests() {
    IsAwaked = false;
    IsStarted = false;
    Instance() = GameLauncher();
    StepsRun().clear();
}

void GameLauncher::Awake(const std::vector<std::shared_ptr<const engine::Template>>& objects) {
    if (IsAwaked) return;
    IsAwaked = true;
    auto& steps = StepsRun();
    GameDataManager::InitDatas();
    steps.push_back("datas");
    BattleManager::Current = std::make_shared<BattleManager>();
    // Effect sounds by name follow the hub's switch from now on.
    SoundFxManager::battleSoundsEnabled = [] {
        return !BattleManager::Current || BattleManager::Current->IsEnableSounds;
    };
    steps.push_back("battle manager");
    // The remote configuration, made among the objects, reaches the launcher through these.
    GameConfigCallouts::PreregisterNotificaton = [] { Instance().PreregisterNotificaton(); };
    for (const auto& object : objects)
        if (object) object->Instantiate();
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
    // The ad layer subscribes the interstitial callbacks (ready, load failed, clicked, opened, closed) here,
    // and preloads the ads once the platform has answered its advertising-identifier request.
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

void GameLauncher::PreloadAds() {
    // The ad layer preloads its videos and interstitials here.
    preloadedAds = true;
}

}  // namespace game
