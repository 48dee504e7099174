#pragma once

#include "engine/scene/Component.h"

namespace game {

class UnitInfo;

/// A door unit of a map, placed by the battle world's `LoadObstacles`. So far `Init` keeps its unit's
/// id; opening and closing by trigger come with the scene mechanisms.
class Door : public engine::ComponentOf<Door> {
public:
    /// The unit record's id.
    int UnitId = 0;
    void Init(const UnitInfo& unit);
};

}  // namespace game
