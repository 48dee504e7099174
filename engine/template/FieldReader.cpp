#include "engine/template/FieldReader.h"

#include "engine/core/Quat.h"

namespace engine {
namespace {

using nlohmann::json;

/// Fills up to n parts from an array of numbers or an object keyed by the names; false for other shapes
/// or a part that is not a number.
bool ReadParts(const json& value, float* parts, int n, const char* const* names) {
    if (value.is_array()) {
        if (value.size() > static_cast<size_t>(n)) return false;
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) return false;
            parts[i] = value[i].get<float>();
        }
        return true;
    }
    if (!value.is_object()) return false;
    for (int i = 0; i < n; ++i) {
        auto it = value.find(names[i]);
        if (it == value.end()) continue;
        if (!it->is_number()) return false;
        parts[i] = it->get<float>();
    }
    return true;
}

constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
constexpr const char* kRgba[] = {"r", "g", "b", "a"};

}  // namespace

std::optional<glm::vec3> FieldReader::ReadVector(const json& value, glm::vec3 fallback) {
    float parts[3] = {fallback.x, fallback.y, fallback.z};
    if (!ReadParts(value, parts, 3, kXyzw)) return std::nullopt;
    return glm::vec3(parts[0], parts[1], parts[2]);
}

std::optional<glm::vec2> FieldReader::ReadVector2(const json& value, glm::vec2 fallback) {
    float parts[2] = {fallback.x, fallback.y};
    if (!ReadParts(value, parts, 2, kXyzw)) return std::nullopt;
    return glm::vec2(parts[0], parts[1]);
}

std::optional<glm::vec4> FieldReader::ReadVector4(const json& value, glm::vec4 fallback) {
    float parts[4] = {fallback.x, fallback.y, fallback.z, fallback.w};
    bool colour = value.is_object() && (value.contains("r") || value.contains("a"));
    if (!ReadParts(value, parts, 4, colour ? kRgba : kXyzw)) return std::nullopt;
    return glm::vec4(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<glm::quat> FieldReader::ReadRotation(const json& value) {
    auto degrees = ReadVector(value, glm::vec3(0.0f));
    if (!degrees) return std::nullopt;
    return Quat::Euler(*degrees);
}

void FieldReader::WarnType(std::string_view key, const json& value) {
    Log::Warning("Field '{}' cannot take the {} value {}; it keeps its default", key, value.type_name(),
                 value.dump());
}

}  // namespace engine
