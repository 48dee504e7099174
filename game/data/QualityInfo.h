#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

/// The weight of one quality in a random quality draw: BaseRate * GrowRate ^ x.
class QualityInfo {
public:
    /// Base weight.
    float BaseRate = 0.0f;
    /// Factor raised to the growth exponent.
    float GrowRate = 0.0f;
};

/// Reads a QualityInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, QualityInfo& r);
/// Writes a QualityInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const QualityInfo& r);

}  // namespace game
