#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/DataLoadException.h"

namespace game {

/// Static helpers shared by every subsystem. This part holds the reading of the JSON data tables
/// shipped under assets/.
class GameHelper {
public:
    /// The JSON tree of the text resource at `path` (resource path without extension, e.g. "Datas/texts"),
    /// every object keeping its members in file order. Throws DataLoadException when the resource is
    /// missing or its text is not JSON (with the byte position).
    static nlohmann::ordered_json ReadDataJson(const std::string& path);

    /// The text resource at `path` deserialised into T by property name; DataLoadException on failure.
    template <typename T>
    static T ReadDataServiceRequest(const std::string& path) {
        return ConvertData<T>(path, ReadDataJson(path));
    }

    /// `json` (read from the table at `path`) converted to T; a value that does not fit T raises
    /// DataLoadException naming the table.
    template <typename T>
    static T ConvertData(const std::string& path, const nlohmann::ordered_json& json) {
        try {
            return json.get<T>();
        } catch (const std::exception& e) {
            throw DataLoadException(path, std::string("unexpected value: ") + e.what());
        }
    }
};

}  // namespace game
