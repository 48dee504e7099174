#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game {

/// A timed effect of an actor template (spawn or death).
class EffectInfo {
public:
    /// Delay in seconds (carried, not used).
    float Delay = 0.0f;
    /// Name of an effect point on the actor (carried, not used).
    std::string EP;
    /// Effect object path.
    std::string Path;
    /// Seconds before the effect object is returned to the pool.
    float Life = 0.0f;
};

/// Reads a EffectInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, EffectInfo& r);
/// Writes a EffectInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const EffectInfo& r);

}  // namespace game
