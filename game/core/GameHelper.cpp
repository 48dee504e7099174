#include "game/core/GameHelper.h"

#include "engine/resource/Resources.h"

namespace game {

nlohmann::ordered_json GameHelper::ReadDataJson(const std::string& path) {
    std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) throw DataLoadException(path, "resource not found");
    try {
        return nlohmann::ordered_json::parse(*text);
    } catch (const nlohmann::ordered_json::parse_error& e) {
        throw DataLoadException(path, "malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what());
    }
}

}  // namespace game
