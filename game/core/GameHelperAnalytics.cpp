#include <filesystem>
#include <optional>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/core/GameHelper.h"
#include "game/core/ads/AdSdk.h"
#include "sdk/Analytics.h"

namespace game {

namespace {

/// Calls visit(key text, value) for each (key, value) pair of the flat list. A null key or a key left
/// without a value is a caller's slip: it is dropped with a warning naming the event, the rest still goes.
template <typename Visit>
void ForEachPair(const std::string& eventName, const std::vector<GameHelper::LogValue>& kvs, Visit visit) {
    for (size_t i = 0; i + 1 < kvs.size(); i += 2) {
        if (std::holds_alternative<std::monostate>(kvs[i])) {
            engine::Log::Warning("Analytics event {}: pair {} has no key and is dropped", eventName, i / 2);
            continue;
        }
        visit(GameHelper::LogValueText(kvs[i]), kvs[i + 1]);
    }
    if (kvs.size() % 2 != 0)
        engine::Log::Warning("Analytics event {}: the key {} has no value and is dropped", eventName,
                             GameHelper::LogValueText(kvs.back()));
}

/// The JSON object of `infos`, members in order: integers as numbers, texts as strings, null as null. A
/// text that is not UTF-8 is sent with replacement characters rather than failing the event.
std::string InfosJson() {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : GameHelper::infos) {
        if (const auto* text = std::get_if<std::string>(&value))
            json[key] = *text;
        else if (const auto* number = std::get_if<int>(&value))
            json[key] = *number;
        else
            json[key] = nullptr;
    }
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string GameHelper::LogValueText(const LogValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<int>(&value)) return std::to_string(*number);
    return {};
}

void GameHelper::LogEvent(const std::string& eventName, const std::vector<LogValue>& kvs) {
    if (kvs.empty()) return;
    parameters.clear();
    infos.clear();
    ForEachPair(eventName, kvs, [](const std::string& key, const LogValue& value) {
        std::string text = LogValueText(value);
        infos[key] = text;
        parameters[key] = std::move(text);
    });
}

void GameHelper::TTLogEvent(const std::string& eventName, const std::vector<LogValue>& kvs) {
    infos.clear();
    parameters.clear();
    objects.clear();
    infos["lev"] = _level;
    infos["scene_id"] = _scene_id;
    infos["scene_lev"] = _scene_lev;
    infos["max_scene_lev"] = _max_scene_lev;
    infos["max_score_id"] = _max_score_id;
    infos["score"] = _score;
    ForEachPair(eventName, kvs, [](const std::string& key, const LogValue& value) {
        infos[key] = value;
        if (std::holds_alternative<std::monostate>(value)) return;
        parameters[key] = LogValueText(value);
        objects[key] = parameters[key];
    });
    // The header fills in what the event does not say itself: an event that reports its own score
    // keeps it, rather than having the header's overwrite it.
    const std::pair<const char*, int> header[] = {
        {"lev", _level}, {"scene_id", _scene_id}, {"scene_lev", _scene_lev}, {"score", _score}};
    for (const auto& [key, value] : header) {
        if (value < 0) continue;
        parameters.try_emplace(key, std::to_string(value));
        objects.try_emplace(key, std::to_string(value));
    }
    AnalyticsSdk().LogEvent(eventName, parameters);
    AdSdk::Agent().logEvent(eventName, InfosJson());
}

void GameHelper::TTSetCustomHeader(int level, int scene_id, int scene_lev, int score, int max_scene_lev,
                                   int max_score_id) {
    _level = level;
    _scene_id = scene_id;
    _scene_lev = scene_lev;
    _score = score;
    _max_scene_lev = max_scene_lev;
    _max_score_id = max_score_id;
    AdSdk::Agent().setCustomHeader(level, scene_id, scene_lev);
}

sdk::Analytics& GameHelper::AnalyticsSdk() {
    // One SDK per data folder: a test that moves the application to a fresh folder gets a fresh trace.
    static std::optional<sdk::Analytics> analytics;
    static std::filesystem::path folder;
    const std::filesystem::path& current = engine::Application::PersistentDataPath();
    if (!analytics || folder != current) {
        folder = current;
        analytics.emplace(folder);
    }
    return *analytics;
}

}  // namespace game
