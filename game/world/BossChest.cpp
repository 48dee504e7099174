#include "game/world/BossChest.h"

namespace game {

void BossChest::Init() {}

}  // namespace game
