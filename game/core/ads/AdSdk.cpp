/*
 * Forwards the game's ad, banner, analytics and account requests to the platform bridge by method
 * name. A caller takes the agent from AdSdk::Agent(), and the agent fetches the bridge through the
 * current activity and passes the name on, with arguments where the method has them. Commands go
 * through the Call helper and return nothing, while the availability checks and the configuration
 * lookup hand the bridge's answer straight back.
 */
#include "game/core/ads/AdSdk.h"

#include "engine/core/Log.h"
#include "sdk/Activity.h"
#include "sdk/PublisherBridge.h"

namespace game {

// The one place that picks the concrete agent; callers see only the AdSdkIAgent interface.
AdSdk::AdSdk() : _platformAgent(std::make_unique<AndroidAgent>()) {}

AdSdk& AdSdk::Instance() {
    // Built on the first Agent() call, and the language makes that first construction thread-safe.
    static AdSdk _instance;
    return _instance;
}

AdSdkIAgent& AdSdk::Agent() {
    return *Instance()._platformAgent;
}

AndroidAgent::AndroidAgent() {
    engine::Log::Debug("AndroidAgent ctr");
}

sdk::PublisherBridge& AndroidAgent::Bridge() {
    // Only the activity pointer is cached, in a static that all agents share; the bridge is asked
    // from it again on each call. The activity current at the first call stays in use.
    if (!_androidBridge) _androidBridge = &sdk::Activity::Current();
    return _androidBridge->Bridge();
}

namespace {

// The default empty list lets methods without arguments pass just their name.
void Call(sdk::PublisherBridge& bridge, std::string_view method,
          const std::vector<sdk::BridgeValue>& args = {}) {
    bridge.Call(method, args);
}

}  // namespace

// The platform side has no use for the pause: it is not passed on.
void AndroidAgent::onApplicationPause(bool) {}
void AndroidAgent::onGameReady() {
    Call(Bridge(), "onGameReady");
}

void AndroidAgent::loadRewardedVideo() {
    Call(Bridge(), "loadRewardedVideo");
}
void AndroidAgent::showRewardedVideo(const std::string&) {
    Call(Bridge(), "showRewardedVideo");
}
bool AndroidAgent::isRewardedVideoAvailable() {
    return Bridge().Query("isRewardedVideoAvailable");
}
bool AndroidAgent::isRewardedVideoReady() {
    return Bridge().Query("isRewardedVideoReady");
}
bool AndroidAgent::isRewardedVideoLoading() {
    return Bridge().Query("isRewardedVideoLoading");
}

void AndroidAgent::loadInterstitial() {
    Call(Bridge(), "loadInterstitial");
}
void AndroidAgent::showInterstitial() {
    Call(Bridge(), "showInterstitial");
}
bool AndroidAgent::isInterstitialReady() {
    return Bridge().Query("isInterstitialReady");
}

void AndroidAgent::loadBanner() {
    Call(Bridge(), "loadBanner");
}
void AndroidAgent::destroyBanner() {
    Call(Bridge(), "destroyBanner");
}
void AndroidAgent::displayBanner() {
    Call(Bridge(), "displayBanner");
}
void AndroidAgent::hideBanner() {
    Call(Bridge(), "hideBanner");
}

void AndroidAgent::logEvent(const std::string& name, const std::string& json) {
    // Both strings travel in this order as bridge values; the JSON is not parsed or checked here.
    Call(Bridge(), "logEvent", {name, json});
}
void AndroidAgent::setCustomHeader(int level, int scene_id, int scene_lev) {
    // The bridge tells the three integers apart by position alone, so their order must stay level,
    // scene_id, scene_lev.
    Call(Bridge(), "setCustomHeader", {level, scene_id, scene_lev});
}
std::string AndroidAgent::getConfigVersion(const std::string& key, const std::string& defaultValue) {
    return Bridge().GetConfigVersion(key, defaultValue);
}

void AndroidAgent::doLogin() {
    Call(Bridge(), "doLogin");
}
void AndroidAgent::getVerifiedInfo() {
    Call(Bridge(), "getVerifiedInfo");
}
void AndroidAgent::sendRoleInfo() {
    Call(Bridge(), "sendRoleInfo");
}
void AndroidAgent::getMoreGames() {
    Call(Bridge(), "getMoreGames");
}

}  // namespace game
