#pragma once

#include <ostream>

namespace game {

/// Consistency check of each big map (both variants) with the anchors its battle builds: the anchors
/// template at `SceneAnchorPath` is instantiated headless and its `ScenePointHandler` read as a battle
/// reads it. Each map's anchors must read whole, hold at least `SubLayerCount` zones outside boss areas,
/// give each zone a point "100" or a cover point and each cover point a cover it stands at (the rule of
/// `GameWorld::InitPoints`), and declare each `BossAreaName` of the map's boss groups as a boss area.
/// Each zone outside the boss areas must hold a spawn point for its batch rule (the old rule: a "21" to
/// "24" or a "5" point; the new rule, the map's `UseNewSpawnRule` or the zone's `NewSpawnMode`: a preset
/// or the barracks point), or the wave spawner's release limit there is 0. Fixed placements must name a
/// point of the zone they are placed in: on a map with `UseAssignEnemy` each wave's placements in the
/// zone every chain the map can build has reached by that wave, and a boss group's in the first zone of
/// its boss area.
/// Each problem is written as one line "table, key, field: problem", as `DataCheck` writes them.
class WorldDataCheck {
public:
    /// Checks the maps of the tables already loaded in `GameDataManager`; returns the number of problems
    /// reported. Runs inside the current frame loop, or in one of its own when there is none.
    static int Check(std::ostream& report);
};

}  // namespace game
