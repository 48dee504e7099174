#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace game {

/// How the AI components and markers read their distances, delays and speeds from a template: a missing
/// field keeps its default; a value that is negative, not finite or of the wrong type keeps it too, with
/// a warning naming the field, the component and the template or scene being read.
struct AISettings {
    static void ReadNonNegative(const nlohmann::json& fields, std::string_view key, float& value,
                                std::string_view component);
};

}  // namespace game
