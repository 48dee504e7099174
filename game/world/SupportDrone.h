#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The supply drone that flies in between waves ("Units/SupportDrone", pooled). Being completed: `Init`
/// flies it in and raises "EventOnAreaClear"; the shop's close flies it out and clears the world's
/// `IsSupporting`.
class SupportDrone : public engine::ComponentOf<SupportDrone> {
public:
    /// The flight in, from the zone's drone spawn point to its stop point.
    void Init();
};

}  // namespace game
