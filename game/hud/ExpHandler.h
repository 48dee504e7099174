#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The battle experience display and the battle level-up. On each "EventUpdateExp" it turns the
/// gathered experience into levels (`GameWorld::ExpLevelUp`, which raises the event again, so several
/// levels follow one another) and, one second of game time after the last change, lets the battle world
/// announce an unrewarded level (`GameWorld::CheckRewardLevel`). So far it keeps the bar's figures; the
/// level text, the fill of the bar and the menu fields they are written to come with the battle HUD.
class ExpHandler : public engine::ComponentOf<ExpHandler> {
public:
    /// Experience needed for the level the bar is filling.
    int currentMaxExp = 0;
    /// The level-up check is pending since startShowTime (game time) and runs showDuration later.
    bool isShowing = false;
    float startShowTime = 0.0f;
    float showDuration = 1.0f;

    /// The experience changed: takes the levels it pays for, fills the bar, arms the check.
    void UpdateExp();
    /// Clears the pending check.
    void Init();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace game
