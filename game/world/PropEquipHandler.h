#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace game {

class RoleEquipInfo;

/// An equipment pick-up lying where it fell. So far `Init` arms it; lying for its life, the flight into
/// the HUD's drop icon and the battle cache come with the battle world's pick-up work.
class PropEquipHandler : public engine::ComponentOf<PropEquipHandler> {
public:
    /// Seconds the pick-up lies before it flies.
    float life = 1.0f;
    /// Game time of `Init`.
    float startTime = 0.0f;
    bool isRewarding = false;
    std::shared_ptr<const RoleEquipInfo> dropInfo;

    /// Arms the pick-up: start time now, lifetime 3 s, not rewarding.
    void Init(std::shared_ptr<const RoleEquipInfo> info);
};

}  // namespace game
