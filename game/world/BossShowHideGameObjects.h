#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// The scenery a battle scene hides while its boss area is prepared, on the scene's node tagged
/// "BossShowHideGameObjects" (found by the battle world's `Play`): the zone completion before the boss
/// zone calls `Hide`, the boss zone's points `Show`.
///
/// Template fields: "HideGameObjects" (list of node paths; in a scene a path begins with a root's name).
class BossShowHideGameObjects : public engine::ComponentOf<BossShowHideGameObjects> {
public:
    std::vector<engine::Handle<engine::Node>> HideGameObjects;

    /// Switches every object of `HideGameObjects` on, off.
    void Show();
    void Hide();

    void Load(const nlohmann::json& fields);

private:
    void SetAll(bool active);
};

}  // namespace game
