#pragma once

#include "engine/scene/Component.h"
#include "game/world/DropInfo.h"

namespace game {

/// A coin or diamond pick-up lying where it fell. So far `Init` arms it; lying for its life, the flight
/// into the HUD and the credit come with the battle world's pick-up work.
class PropHandler : public engine::ComponentOf<PropHandler> {
public:
    /// Seconds the pick-up lies before it flies.
    float life = 1.0f;
    /// Game time of `Init`.
    float startTime = 0.0f;
    bool isRewarding = false;
    DropInfo dropInfo;

    /// Arms the pick-up: start time now, lifetime `DropInfo.Life`, not rewarding.
    void Init(const DropInfo& info);
};

}  // namespace game
