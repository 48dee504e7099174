#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

/// Reads configured fields of a component from its template entry by name. A missing key keeps the
/// field's default; a value of the wrong type keeps it too and logs a warning naming the key.
/// Vectors accept [x, y, z] or {"x": .., "y": .., "z": ..} (missing parts keep the default's);
/// rotations are Euler degrees in the same shapes.
class FieldReader {
public:
    /// Reads fields[key] into value when present and convertible; true when the value was read.
    template <typename T>
    static bool Read(const nlohmann::json& fields, std::string_view key, T& value);

    /// A vector from [x, y(, z)] or {"x", "y"(, "z")}, parts missing from the JSON taken from fallback.
    static std::optional<glm::vec3> ReadVector(const nlohmann::json& value, glm::vec3 fallback);
    /// A 2D vector in the same shapes.
    static std::optional<glm::vec2> ReadVector2(const nlohmann::json& value, glm::vec2 fallback);
    /// A 4D vector or colour from [x, y, z, w] or {"x".."w"} / {"r".."a"}.
    static std::optional<glm::vec4> ReadVector4(const nlohmann::json& value, glm::vec4 fallback);
    /// A rotation from Euler degrees (see Quat::Euler) in the vector shapes.
    static std::optional<glm::quat> ReadRotation(const nlohmann::json& value);

private:
    static void WarnType(std::string_view key, const nlohmann::json& value);
};

template <typename T>
bool FieldReader::Read(const nlohmann::json& fields, std::string_view key, T& value) {
    if (!fields.is_object()) return false;
    auto it = fields.find(key);
    if (it == fields.end() || it->is_null()) return false;
    std::optional<T> read;
    if constexpr (std::is_same_v<T, glm::vec3>) {
        read = ReadVector(*it, value);
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        read = ReadVector2(*it, value);
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        read = ReadVector4(*it, value);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        read = ReadRotation(*it);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) read = it->template get<bool>();
    } else if constexpr (std::is_arithmetic_v<T>) {
        if (it->is_number()) read = it->template get<T>();
    } else {
        try {
            read = it->template get<T>();
        } catch (const nlohmann::json::exception&) {
        }
    }
    if (!read) {
        WarnType(key, *it);
        return false;
    }
    value = std::move(*read);
    return true;
}

}  // namespace engine
