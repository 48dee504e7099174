#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/GuideEnums.h"

namespace game {

/// The definition of one tutorial step; read-only once the step tables are built.
struct GuideStaticData {
    /// Unique step id.
    int Id = 0;
    /// Analytics name of the step (sent as is, not localised).
    std::string Name;
    /// The step that must be finished first; below 1 means none.
    int PreId = 0;
    /// Event that starts the step while it is active.
    game::GuideEvent TriggerEvent = game::GuideEvent::AtOnce;
    /// Event that finishes the step while it is shown.
    game::GuideEvent CompleteEvent = game::GuideEvent::AtOnce;
    /// Resource path of the overlay template shown for the step.
    std::string GuidePrefabPath;
    /// The control the overlay passes touches to.
    game::GuideObject GuideObject = game::GuideObject::None;
    /// Steps set to finished when this step finishes.
    std::vector<int> CloseIds;
    /// At profile load an active step is finished when this step is finished.
    int ClosedByIdOnInit = 0;
    /// Priority among steps started by the same event; lowest first.
    int Order = 0;
    /// Spawn the 3D guide character when the step shows.
    bool ShowGuideGirl3D = false;
    /// Id of the scene anchor where the 3D guide character is spawned.
    std::string GuideGirlPoint;
    /// The 3D guide character leaves when the step finishes.
    bool DespawnGuideGirl3D = false;
    /// Copied to the tutorial engine while the step is shown.
    bool ChangeWeaponPanelShowWeapon = false;
};

/// Reads a GuideStaticData by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, GuideStaticData& r);
/// Writes a GuideStaticData as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const GuideStaticData& r);

}  // namespace game
