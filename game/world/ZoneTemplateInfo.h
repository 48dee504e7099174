#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Node;
}

namespace game {

class CameraSwitcher;
class Cover;

/// One zone of an area of a map's anchor data: its points, covers, camera switchers and viewers, as the
/// scene point tool read them from the zone's template node. Lists marked optional may be unset (a zone
/// without such a node); the others are always set once built.
class ZoneTemplateInfo {
public:
    /// The template node's name as a number.
    int Id = 0;
    /// Area key + "_" + template node name; the area name is the part before the first "_".
    std::string AFName;
    /// Point "100" (the player enters here) and "99" (the player runs there when the zone is done).
    engine::Handle<engine::Node> SpawnPoint;
    engine::Handle<engine::Node> ExitPoint;
    /// Camera switch volumes (optional).
    std::optional<std::vector<ComponentHandle<CameraSwitcher>>> Switchers;
    /// The zone's covers.
    std::vector<ComponentHandle<Cover>> Covers;
    /// The player's cover points (3-character names beginning with "1").
    std::vector<engine::Handle<engine::Node>> CoverPoints;
    /// Every other point, classified by name when the zone is loaded.
    std::vector<engine::Handle<engine::Node>> EnemyPoints;
    /// Camera viewer points (optional).
    std::optional<std::vector<engine::Handle<engine::Node>>> ViewerPoints;
    /// Points "10", "11" and "12".
    engine::Handle<engine::Node> BossChestPoint;
    engine::Handle<engine::Node> SupportDroneSpawnPoint;
    engine::Handle<engine::Node> SupportDroneStopPoint;
    /// Preset points (3-character names beginning with "8") and their patrol points (4 characters).
    std::vector<engine::Handle<engine::Node>> PresetPoints;
    std::vector<engine::Handle<engine::Node>> PatrolPoints;
    /// Point "1000".
    engine::Handle<engine::Node> BarracksPoint;
    /// The zone uses preset and barracks spawning.
    bool NewSpawnMode = false;
};

}  // namespace game
