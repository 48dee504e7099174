/*
 * Turns a non-alternate use into a message; a null motor sends nothing.
 */
#include "game/combat/Radio.h"

#include "game/actors/CharacterMotor.h"

namespace game {

void Radio::Use(CharacterMotor* motor, bool isAlternate) {
    if (!isAlternate && motor) motor->GetNode()->SendMessage("OnCallMade");
}

}  // namespace game
