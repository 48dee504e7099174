/*
 * Reads a marker's sight type from JSON as a plain integer, and casts it to the enum only after
 * checking that it is one of the two defined values.
 */
#include "game/ai/Zone.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/template/FieldReader.h"

namespace game {

namespace {

// " in 'Scenes/Battle_1001'" while a template or scene is read, else nothing.
std::string In() {
    const std::string_view source = engine::FieldReader::CurrentSource();
    return source.empty() ? std::string() : " in '" + std::string(source) + "'";
}

}  // namespace

void ZoneFields::ReadType(const nlohmann::json& fields, std::string_view key, VisibilityType& value,
                          std::string_view kind) {
    int read = static_cast<int>(value);
    if (!engine::FieldReader::Read(fields, key, read)) return;
    // A cast alone would accept any int: a 2 would match neither name, and ZoneValue would then
    // read the marker's value as a distance.
    if (read != static_cast<int>(VisibilityType::constant) &&
        read != static_cast<int>(VisibilityType::multiplier)) {
        engine::Log::Warning(
            "Field '{}' of '{}'{} must be 0 (constant) or 1 (multiplier), not {}; it keeps its default {}",
            key, kind, In(), read, static_cast<int>(value));
        return;
    }
    value = static_cast<VisibilityType>(read);
}

}  // namespace game
