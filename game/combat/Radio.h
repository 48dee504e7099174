#pragma once

#include "game/combat/Tool.h"

namespace game {

/// A held radio: its normal use makes a call, which the character's own components hear as the message
/// "OnCallMade"; its alternate use does nothing.
class Radio : public engine::ComponentOf<Radio, Tool> {
public:
    void Use(CharacterMotor* motor, bool isAlternate) override;
};

}  // namespace game
