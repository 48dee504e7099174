#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "game/data/Timeline.h"

namespace game {

/// An authored attack-timeline asset.
class TimelineInfo {
public:
    /// Asset id.
    int Id = 0;
    /// Attacks.
    std::vector<game::Timeline> Timelines;
};

/// Reads a TimelineInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, TimelineInfo& r);
/// Writes a TimelineInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const TimelineInfo& r);

}  // namespace game
