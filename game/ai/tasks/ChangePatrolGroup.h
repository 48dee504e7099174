#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Moves the shared `GroupIndex` on to the next of the boss patrol groups (wrapping round); succeeds in
/// its start.
class ChangePatrolGroup : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    engine::BBParameter<int> groupIndex_{0};
};

}  // namespace game
