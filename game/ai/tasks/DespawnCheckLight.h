#pragma once

#include "engine/ai/BBParameter.h"
#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Puts out a searchlight enemy's lights: returns every effect of `LightGOs` to the pool at once (the
/// list itself is left as it is). Always succeeds.
class DespawnCheckLight : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    engine::BBParameter<NodeList> lightGOs_;
};

}  // namespace game
