#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The boss chest that lands after a boss wave ("Units/BossChest", pooled). Being completed: `Init` lands
/// it; a hit or its life time opens it and raises "EventOpenBossChestRewardPanel".
class BossChest : public engine::ComponentOf<BossChest> {
public:
    /// The landing sequence at the zone's boss-chest point (or the player).
    void Init();
};

}  // namespace game
