#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Component.h"
#include "game/world/AnchorPointData.h"

namespace game {

/// The zone templates of a map, on the root of the map's anchors template (the object the battle world
/// instantiates from `BigMapInfo::SceneAnchorPath` and keeps as `GameWorld::AnchorInfo`). The battle world
/// reads `Datas` and `BossDatas` when it builds the zone chain.
///
/// Node layout below the component's node: area nodes (a name beginning with "A" is a normal area, "B" a
/// boss area, any other is walked and stored nowhere), below each its list nodes (one zone list each,
/// named area name + list name), below each list its template nodes (a decimal integer name, one zone
/// each). A template node holds "covers" and "points" (required), "switchers" and "viewers" (optional).
/// The children of "points" are classified by name: "100" spawn, "99" exit, "10" boss chest, "11" and
/// "12" supply drone, "1000" barracks, 3 characters beginning with "1" cover points, with "8" preset
/// points, 4 characters beginning with "8" patrol points, anything else enemy points.
///
/// The shipped anchors are plain node trees with no records stored in them, so each instance builds its
/// records from its own nodes when it wakes (`Awake` runs `ResetPointData`): the records then always
/// match the nodes they point at, and a copy of the template never shares nodes with another.
///
/// Bad input: a template node whose name is not a decimal integer, a template without "covers" or
/// "points", or a child of "covers" without a `Cover` or a `BoxCollider` stops the rebuild with one error
/// line naming the template file and the node's path. What was built up to then stays in the records, and
/// `Problem()` says what stopped it (the battle world builds no chain from such records).
class ScenePointHandler : public engine::ComponentOf<ScenePointHandler> {
public:
    /// Every area of the map, boss areas included.
    AnchorPointData Datas;
    /// The boss areas only, sharing the list objects of `Datas`.
    AnchorPointData BossDatas;

    /// Rebuilds both records from the nodes below the component's node; every point, cover and switcher
    /// node ends inactive and every template node active. Logs "Datas count: " and "BossDatas count: ".
    void ResetPointData();
    /// Activates the component's node and every node below it.
    void ShowPoints();
    /// Why the last rebuild stopped; empty when it read every template.
    const std::string& Problem() const { return _problem; }

    void Load(const nlohmann::json& fields);
    void Awake() override;

private:
    /// The template (or scene) the component was read from, for the error lines.
    std::string _source;
    std::string _problem;
};

}  // namespace game
