#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace game {

class EquipLevelUpItem;

/// A material pick-up lying where it fell. So far `Init` arms it; lying for its life, the flight into
/// the HUD's drop icon and the battle cache come with the battle world's pick-up work.
class PropItemHandler : public engine::ComponentOf<PropItemHandler> {
public:
    /// Seconds the pick-up lies before it flies.
    float life = 1.0f;
    /// Game time of `Init`.
    float startTime = 0.0f;
    bool isRewarding = false;
    std::shared_ptr<const EquipLevelUpItem> dropInfo;

    /// Arms the pick-up: start time now, lifetime 3 s, not rewarding.
    void Init(std::shared_ptr<const EquipLevelUpItem> info);
};

}  // namespace game
