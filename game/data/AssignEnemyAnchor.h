#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "game/data/AIConfig.h"

namespace game {

/// A fixed enemy placement of a wave or a boss group.
class AssignEnemyAnchor {
public:
    /// Actor record id.
    int ActorId = 0;
    /// Spawn anchor id.
    int AnchorId = 0;
    /// Behaviour override; absent for none.
    std::optional<game::AIConfig> AIConfig;
    /// Zone of a boss group (from its first entry).
    std::string BossAreaName;
    /// Boss introduction object of a boss group (from its first entry).
    std::string BossShowPrefabPath;
    /// Copied to the spawned actor.
    bool IsRelevanced = false;
};

/// Reads a AssignEnemyAnchor by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, AssignEnemyAnchor& r);
/// Writes a AssignEnemyAnchor as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const AssignEnemyAnchor& r);

}  // namespace game
