/*
 * Answers only an alternate use with a motor present, by messaging the motor's node.
 */
#include "game/combat/Phone.h"

#include "game/actors/CharacterMotor.h"

namespace game {

Phone::Phone() {
    HasAlternateAiming = true;
    IsAlternateContinuous = true;
}

void Phone::Use(CharacterMotor* motor, bool isAlternate) {
    if (isAlternate && motor) motor->GetNode()->SendMessage("OnCallMade");
}

}  // namespace game
