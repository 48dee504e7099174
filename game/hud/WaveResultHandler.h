#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The wave result shown after each cleared wave. So far it pays the wave's coin and diamond caches into
/// the battle's caches when a wave is cleared ("EventUpdateResult"); the counting-up display, the coin
/// multipliers, the report and the fly-in effects come with the battle HUD.
class WaveResultHandler : public engine::ComponentOf<WaveResultHandler> {
public:
    /// The wave's amounts, read from the menu's wave caches.
    int targetCoin = 0;
    int targetDiamond = 0;
    int targetExp = 0;

    /// Credits the wave: the menu's wave coins and diamonds go to its battle caches.
    void UpdateResult();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
