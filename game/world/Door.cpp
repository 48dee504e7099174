#include "game/world/Door.h"

#include "game/data/UnitInfo.h"

namespace game {

void Door::Init(const UnitInfo& unit) {
    UnitId = unit.Id;
}

}  // namespace game
