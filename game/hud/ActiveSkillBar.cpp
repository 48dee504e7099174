#include "game/hud/ActiveSkillBar.h"

#include "game/actors/CharacterMotor.h"

namespace game {

// The icon, charge and button come with the HUD work.
void ActiveSkillBar::Init() {}

}  // namespace game
