#pragma once

#include "game/combat/Tool.h"

namespace game {

/// A held phone: its alternate use (held, aimed) makes a call, which the character's own components hear
/// as the message "OnCallMade"; its normal use does nothing.
class Phone : public engine::ComponentOf<Phone, Tool> {
public:
    Phone();
    void Use(CharacterMotor* motor, bool isAlternate) override;
};

}  // namespace game
