#include "game/world/SupportDrone.h"

namespace game {

void SupportDrone::Init() {}

}  // namespace game
