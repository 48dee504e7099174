#pragma once

#include <string>
#include <vector>

#include "engine/ai/BBParameter.h"
#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Lights a searchlight enemy: spawns each of the `Effects` templates from the pool, starts it at the
/// actor's effect point its handler names and writes the spawned effects to `LightGOs` (a new list each
/// run), for `DespawnCheckLight` to return. An effect that cannot be started goes back to the pool with
/// a warning. Always succeeds.
class SpawnCheckLight : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    std::vector<std::string> effects_;
    engine::BBParameter<NodeList> lightGOs_;
};

}  // namespace game
