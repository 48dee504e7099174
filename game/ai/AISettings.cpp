/*
 * Reads one template number into a setting, taking it only when finite and at least 0; a number
 * outside that is logged and the setting stays as it was.
 */
#include "game/ai/AISettings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"

namespace game {

void AISettings::ReadNonNegative(const nlohmann::json& fields, std::string_view key, float& value,
                                 std::string_view component) {
    float read = value;
    if (!engine::FieldReader::Read(fields, key, read)) return;
    // NaN fails the first test and infinity the second; 0 passes, while -0.5 goes on to the
    // warning.
    if (read >= 0.0f && std::isfinite(read)) {
        value = read;
        return;
    }
    // A negative distance, delay or speed means nothing; the default keeps the character sensible.
    const std::string_view source = engine::FieldReader::CurrentSource();
    engine::Log::Warning(
        "Field '{}' of '{}'{} must be a number of at least 0, not {}; it keeps its default {}", key,
        component, source.empty() ? std::string() : " in '" + std::string(source) + "'", read, value);
}

}  // namespace game
