#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/DataLoadException.h"
#include "game/core/JsonRead.h"

namespace game {

/// Static helpers shared by every subsystem: the reading of the JSON data tables shipped under assets/
/// and the number conversions the game's formulas share.
class GameHelper {
public:
    /// `value` truncated toward zero, saturated at the int range; NaN gives 0.
    static int TruncToInt(float value);
    /// The smallest integer not below `value`, saturated at the int range; NaN gives 0.
    static int CeilToInt(float value);
    /// The largest integer not above `value`, saturated at the int range; NaN gives 0.
    static int FloorToInt(float value);
    /// a + b, saturated at the int range (the data tables hold values no formula expects).
    static int SaturatingAdd(int a, int b);
    /// a × b, saturated at the int range.
    static int SaturatingMul(int a, int b);
    /// `base` ^ `exponent` in single precision the way the formulas take it: computed in double, rounded
    /// once to float.
    static float PowF(float base, float exponent);

    /// The JSON tree of the text resource at `path` (resource path without extension, e.g. "Datas/texts"),
    /// every object keeping its members in file order. Throws DataLoadException when the resource is
    /// missing or its text is not JSON (with the byte position).
    static nlohmann::ordered_json ReadDataJson(const std::string& path);

    /// The text resource at `path` deserialised into T by property name; DataLoadException on failure.
    template <typename T>
    static T ReadDataServiceRequest(const std::string& path) {
        return ConvertData<T>(path, ReadDataJson(path));
    }

    /// `json` (read from the table at `path`) converted to T with the record reading rules of
    /// game/core/JsonRead.h; a value that does not fit T raises DataLoadException naming the table and the
    /// path of the offending field.
    template <typename T>
    static T ConvertData(const std::string& path, const nlohmann::ordered_json& json) {
        T value{};
        try {
            JsonRead::Get(json, value);
        } catch (const JsonFieldError& e) {
            std::string where = e.Field().empty() ? std::string() : " at '" + e.Field() + "'";
            throw DataLoadException(path, "unexpected value" + where + ": " + e.Reason());
        } catch (const std::exception& e) {
            throw DataLoadException(path, std::string("unexpected value: ") + e.what());
        }
        return value;
    }
};

}  // namespace game
