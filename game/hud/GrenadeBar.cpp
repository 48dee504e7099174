#include "game/hud/GrenadeBar.h"

#include "game/actors/CharacterMotor.h"

namespace game {

// The icon, count and cool-down display come with the HUD work.
void GrenadeBar::Init() {}

}  // namespace game
