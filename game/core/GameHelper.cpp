#include "game/core/GameHelper.h"

#include "engine/resource/Resources.h"

namespace game {

namespace {

std::string LoadDataText(const std::string& path) {
    std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) throw DataLoadException(path, "resource not found");
    return std::move(*text);
}

DataLoadException MalformedJson(const std::string& path, const nlohmann::json::parse_error& e) {
    return DataLoadException(path, "malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what());
}

}  // namespace

nlohmann::json GameHelper::ReadDataJson(const std::string& path) {
    std::string text = LoadDataText(path);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw MalformedJson(path, e);
    }
}

nlohmann::ordered_json GameHelper::ReadDataOrderedJson(const std::string& path) {
    std::string text = LoadDataText(path);
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw MalformedJson(path, e);
    }
}

}  // namespace game
