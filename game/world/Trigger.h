#pragma once

#include "engine/scene/Component.h"

namespace game {

class UnitInfo;

/// A trigger volume unit of a map, placed by the battle world's `LoadObstacles`. So far `Init` keeps its unit's
/// id; what it sets off comes with the scene mechanisms.
class Trigger : public engine::ComponentOf<Trigger> {
public:
    /// The unit record's id.
    int UnitId = 0;
    void Init(const UnitInfo& unit);
};

}  // namespace game
