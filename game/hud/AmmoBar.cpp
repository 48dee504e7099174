#include "game/hud/AmmoBar.h"

#include "game/actors/CharacterMotor.h"
#include "game/combat/Gun.h"

namespace game {

// The icon, load fraction, level and quality colour come with the HUD work.
void AmmoBar::Init() {}

// Hiding the bar's display comes with the HUD work.
void AmmoBar::Reset() {
    Motor.Reset();
    Target.Reset();
}

}  // namespace game
