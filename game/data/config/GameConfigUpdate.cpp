#include "game/data/config/GameConfigUpdate.h"

#include <exception>
#include <memory>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/UserFiles.h"
#include "game/core/GameHelper.h"

#ifndef REDOUBT_CONFIG_HOST
#define REDOUBT_CONFIG_HOST ""
#endif

namespace game {

using engine::Log;

GameConfigUpdate::GameConfigUpdate(engine::HttpClient& http, engine::UserFiles& files,
                                   engine::SettingsStore& settings, GameConfigSource source)
    : http_(http), files_(files), settings_(settings), source_(std::move(source)) {
    if (source_.host.empty()) source_.host = REDOUBT_CONFIG_HOST;
}

void GameConfigUpdate::ResetForTests() {
    IsStarted = false;
    lastConfig_.reset();
}

std::string GameConfigUpdate::TodayText() {
    const auto now = engine::DateTime::Now();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.Year(), now.Month(), now.Day());
    return text;
}

void GameConfigUpdate::Start() {
    if (IsStarted) return;
    IsStarted = true;
    DoReadGameConfig();
    std::optional<std::string> today;
    if (lastConfig_ && !lastConfig_->IsUpdateEvery) {
        today = TodayText();
        const std::string stored = settings_.GetString(updateDateKey, "");
        if (!stored.empty() && stored == *today) return;  // already checked today
    }
    UpdateGameConfig(today);
}

std::string GameConfigUpdate::GetConfigFileName() const {
    const std::string version = GetConfigVersion();
    return configFileName + (version.empty() ? "" : "_" + version) + ".dat";
}

std::string GameConfigUpdate::GetConfigUrl() const {
    return source_.scheme + "://" + source_.host + "/data/css/" + GetConfigFileName();
}

std::optional<GameConfig> ReadCachedGameConfig(const engine::UserFiles& files, const std::string& name) {
    auto text = files.ReadText(name);
    if (!text) return std::nullopt;
    auto decoded = GameHelper::Base64Decode(*text);
    return GameConfig::Parse(decoded ? *decoded : *text);
}

void GameConfigUpdate::DoReadGameConfig() {
    const std::string name = GetConfigFileName();
    Log::Debug("use config :{}", name);
    try {
        if (auto config = ReadCachedGameConfig(files_, name)) {
            DoUpdateConfig(*config, false, {&settings_});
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
    const std::string url = GetConfigUrl();
    auto request = http_.Get(url, source_.timeoutSeconds);
    const std::string segment = url.substr(url.rfind('/') + 1);
    request->OnDone([this, segment, today](const engine::HttpRequest& reply) {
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
        if (!files_.WriteText(GetConfigFileName(), GameHelper::Base64Encode(config->ToJson().dump()))) {
            Log::Error("GameConfig: the configuration could not be cached");
            return;
        }
        if (config->IsUpdateNow) {
            // The launcher's advertising-identifier answer fills requestedIDFA once it exists.
            DoUpdateConfig(*config, true, {&settings_, false});
            lastConfig_ = std::move(config);
        }
        if (today) settings_.SetString(updateDateKey, *today);
    } catch (const std::exception& e) {
        Log::Error("GameConfig: {}", e.what());
    }
}

}  // namespace game
