#include "game/world/Trigger.h"

#include "game/data/UnitInfo.h"

namespace game {

void Trigger::Init(const UnitInfo& unit) {
    UnitId = unit.Id;
}

}  // namespace game
