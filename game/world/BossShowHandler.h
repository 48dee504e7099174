#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// The boss entrance show of a boss group (`AssignEnemyAnchor::BossShowPrefabPath`), made by the wave
/// spawner for the boss wave and handed to the world (`GameWorld::BossShowHandler`). The world's zone
/// completion before the boss zone sets `GameWorld::IsBossShowing`, calls `Init` and switches the object
/// on: the HUD panel goes off, after `UIGroupStartTime` seconds of real time the show's own overlay comes
/// on, and after `Life` seconds the show ends: `IsBossShowing` cleared, its object off, the HUD back. Real
/// time runs on while the game time is slowed or stopped.
///
/// Template fields: "Life" (float, seconds), "UIGroup" (node path of the overlay, off until shown),
/// "UIGroupStartTime" (float, seconds).
class BossShowHandler : public engine::ComponentOf<BossShowHandler> {
public:
    float Life = 0.0f;
    engine::Handle<engine::Node> UIGroup;
    float UIGroupStartTime = 0.0f;
    /// Real time at the show's start.
    float startTime = 0.0f;
    /// The show runs; the overlay is on.
    bool isShowing = false;
    bool isUIShowing = false;

    /// Starts the show: the HUD off, the clock started.
    void Init();

    void Load(const nlohmann::json& fields);
    void Update() override;
    /// Gone in the middle of the show (the battle left): the enemies no longer wait for it.
    void OnDestroy() override;
};

}  // namespace game
