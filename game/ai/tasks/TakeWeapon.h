#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Takes the inventory's weapon of a slot in hand and succeeds at once.
class TakeWeapon : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    int index_ = 0;
};

}  // namespace game
