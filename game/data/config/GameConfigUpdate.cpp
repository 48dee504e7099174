/*
 * Loads the game's remote configuration at start-up, first from the cached user file and then from
 * the network. Awake drives it: it binds the services, applies the cached copy, and then either
 * stops because today's check is already recorded or starts a download whose reply ends in
 * OnDownloaded. The last applied configuration is kept in lastConfig_, and its IsUpdateEvery flag
 * decides whether the date check counts at all, so the cache must be read before that decision.
 * Cache and download share one file name, built from configFileName and the version.
 */
#include "game/data/config/GameConfigUpdate.h"

#include <exception>
#include <memory>

#include "engine/app/App.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/scene/Node.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/UserFiles.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"
#include "game/core/GameHelper.h"
#include "game/core/ads/AdSdk.h"
#include "game/core/ads/AdSdkEvents.h"

#ifndef REDOUBT_CONFIG_HOST
// The build can define the host beforehand; it is used only where the given source names none.
#define REDOUBT_CONFIG_HOST ""
#endif

namespace game {

using engine::Log;

GameConfigUpdate::GameConfigUpdate(engine::HttpClient& http, engine::UserFiles& files,
                                   engine::SettingsStore& settings, GameConfigSource source)
    : http_(&http),
      files_(&files),
      settings_(&settings),
      source_(std::move(source)),
      versionFromBridge_(false) {
    if (source_.host.empty()) source_.host = REDOUBT_CONFIG_HOST;
}

// A copy (a template's instance) is a loader of its own: it shares no download with the original.
GameConfigUpdate::GameConfigUpdate(const GameConfigUpdate& other)
    : ComponentOf(other),
      configFileName(other.configFileName),
      http_(other.http_),
      files_(other.files_),
      settings_(other.settings_),
      source_(other.source_),
      versionFromBridge_(other.versionFromBridge_) {}

GameConfigUpdate::~GameConfigUpdate() {
    // The reply's handler refers to this loader: a download it no longer waits for must not reach it.
    if (request_ && http_) http_->Cancel(request_);
}

void GameConfigUpdate::RegisterComponentType() {
    engine::ComponentRegistry::Register<GameConfigUpdate>(
        "GameConfigUpdate", [](GameConfigUpdate& update, const nlohmann::json& fields) {
            engine::FieldReader::Read(fields, "configFileName", update.configFileName);
        });
}

bool GameConfigUpdate::BindServices() {
    // Services handed to the constructor are kept only if all three are set; if one is missing,
    // all three are taken from the running application.
    if (http_ && files_ && settings_) return true;
    engine::App* app = engine::App::Current();
    if (!app) {
        Log::Error("GameConfigUpdate: no running application to fetch the configuration with");
        return false;
    }
    http_ = &app->Http();
    files_ = &app->Files();
    settings_ = &app->Settings();
    if (source_.host.empty()) source_.host = REDOUBT_CONFIG_HOST;
    return true;
}

void GameConfigUpdate::ResetForTests() {
    IsStarted = false;
    lastConfig_.reset();
}

std::string GameConfigUpdate::TodayText() {
    const auto now = engine::DateTime::Now();
    char text[16];
    // Zero padding gives each day one fixed spelling, so Awake can compare dates as plain strings.
    // A four-digit year takes 10 characters plus the terminator, within the 16 available.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.Year(), now.Month(), now.Day());
    return text;
}

void GameConfigUpdate::Awake() {
    if (IsStarted) return;
    if (GetNode()) Object::DontDestroyOnLoad(GetNode());
    IsStarted = true;
    if (!BindServices()) return;
    DoReadGameConfig();
    // Stays empty unless an applied configuration has IsUpdateEvery false; an empty value means no
    // date is compared now or stored after the download. With no cached file, for instance, the
    // download always goes ahead and records no date.
    std::optional<std::string> today;
    if (lastConfig_ && !lastConfig_->IsUpdateEvery) {
        today = TodayText();
        const std::string stored = settings_->GetString(updateDateKey, "");
        if (!stored.empty() && stored == *today) return;  // already checked today
    }
    UpdateGameConfig(today);
}

std::string GameConfigUpdate::GetConfigVersion() const {
    return versionFromBridge_ ? AdSdk::Agent().getConfigVersion("cfg_ver", "A") : source_.version;
}

// With configFileName "cfg" and version "A" the result is "cfg_A.dat"; an empty version gives
// "cfg.dat".
std::string GameConfigUpdate::GetConfigFileName() const {
    const std::string version = GetConfigVersion();
    return configFileName + (version.empty() ? "" : "_" + version) + ".dat";
}

std::string GameConfigUpdate::GetConfigUrl() const {
    return UrlOf(GetConfigFileName());
}

std::string GameConfigUpdate::UrlOf(const std::string& fileName) const {
    return source_.scheme + "://" + source_.host + "/data/css/" + fileName;
}

std::optional<GameConfig> ReadCachedGameConfig(const engine::UserFiles& files, const std::string& name) {
    auto text = files.ReadText(name);
    if (!text) return std::nullopt;
    auto decoded = GameHelper::Base64Decode(*text);
    // Text that does not decode as Base64 is parsed as it stands, so a plain JSON file is also
    // accepted.
    return GameConfig::Parse(decoded ? *decoded : *text);
}

void GameConfigUpdate::DoReadGameConfig() {
    const std::string name = GetConfigFileName();
    Log::Debug("use config :{}", name);
    try {
        if (auto config = ReadCachedGameConfig(*files_, name)) {
            DoUpdateConfig(*config, false, {settings_});
            // Set only after the apply step returns. If that throws, lastConfig_ keeps its earlier
            // value and Awake still goes on to the download.
            lastConfig_ = std::move(config);
        }
    } catch (const std::exception& e) {
        Log::Warning("DoReadGameConfig:{}\n", e.what());
    }
}

void GameConfigUpdate::UpdateGameConfig(std::optional<std::string> today) {
    const std::string name = GetConfigFileName();
    Log::Debug("use config :{}", name);
    if (source_.host.empty()) {
        Log::Debug("GameConfig: no configuration host set, download skipped");
        return;
    }
    const std::string url = UrlOf(name);
    // Dropping a pending request first leaves at most one reply that can write the cache.
    if (request_) http_->Cancel(request_);
    request_ = http_->Get(url, source_.timeoutSeconds);
    const std::string segment = url.substr(url.rfind('/') + 1);
    // The handler runs after this function may have returned, so the segment and date are captured
    // by value; the destructor's Cancel covers the captured this.
    request_->OnDone([this, segment, today](const engine::HttpRequest& reply) {
        // An error status is a failed download like a network error: its body is a server's page, not a
        // configuration, and the cached configuration stays in force.
        if (reply.IsNetworkError()) {
            Log::Warning("{}: Error: {}", segment, reply.ErrorText());
        } else if (reply.IsHttpError()) {
            Log::Warning("{}: Unknow Error: {}", segment, reply.StatusCode());
        } else {
            OnDownloaded(reply.Body(), today);
        }
    });
}

void GameConfigUpdate::OnDownloaded(const std::string& text, const std::optional<std::string>& today) {
    if (text.empty()) return;
    try {
        auto config = GameConfig::Parse(text);
        if (!config) return;  // not a configuration: nothing cached, applied or dated
        // Caching comes before applying and dating. A failed write therefore leaves the running
        // constants and the stored date untouched, and a later start downloads again.
        if (!files_->WriteText(GetConfigFileName(), GameHelper::Base64Encode(config->ToJson().dump()))) {
            Log::Error("GameConfig: the configuration could not be cached");
            return;
        }
        // With IsUpdateNow false the new values are only cached: this session keeps its current
        // constants, and the next start applies them from the file.
        if (config->IsUpdateNow) {
            DoUpdateConfig(*config, true, {settings_, AdSdkEvents::requestedIDFA});
            lastConfig_ = std::move(config);
        }
        // Reached only once the file is cached, so a failed download or refused text does not use
        // up the day's check.
        if (today) settings_->SetString(updateDateKey, *today);
    } catch (const std::exception& e) {
        Log::Error("GameConfig: {}", e.what());
    }
}

}  // namespace game
