#pragma once

#include "game/data/IBattleWorld.h"

namespace game {

/// The battle's random events: a plain object the battle world keeps as `GameWorld::BREManager`, one per
/// battle. Its counters are the record the battle snapshot reads (`RandomEventProgress`), so the world
/// serves them as they are. So far it holds what the characters change: the head shots counted toward the
/// head-shot event and whether the player lost health in the wave; choosing and showing an event after a
/// wave comes with the HUD work.
class BattleRandomEventManager : public RandomEventProgress {
public:
    /// The player lost health in the current wave (set by the player's motor, cleared at a wave start).
    bool CurrentWaveLostHp = false;

    /// Offers a random event after a cleared wave; true when one is shown. The events come with the HUD's
    /// panels: so far none is offered.
    bool TriggerRandomEvent() { return false; }

    /// The counters as the snapshot reads them.
    RandomEventProgress& Progress() { return *this; }
};

}  // namespace game
