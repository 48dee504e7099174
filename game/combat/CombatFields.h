#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"

namespace game {

/// Reads the combat components' template numbers with their declared range: a value outside
/// [min, max] (or not finite) keeps the default with a warning naming the component and the field.
struct CombatFields {
    static void Range(const nlohmann::json& fields, std::string_view type, std::string_view key, float& value,
                      float min, float max) {
        const float before = value;
        if (!engine::FieldReader::Read(fields, key, value)) return;
        if (engine::IsFinite(value) && value >= min && value <= max) return;
        engine::Log::Warning("{} field '{}' is {}, outside {}..{}; {} is used", type, key, value, min, max,
                             before);
        value = before;
    }
    static void AtLeast(const nlohmann::json& fields, std::string_view type, std::string_view key,
                        float& value, float min) {
        Range(fields, type, key, value, min, 3.4e38f);
    }
    static void Finite(const nlohmann::json& fields, std::string_view type, std::string_view key,
                       float& value) {
        Range(fields, type, key, value, -3.4e38f, 3.4e38f);
    }
};

}  // namespace game
