#pragma once

#include <glm/vec3.hpp>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Holds the body turned along a direction of the agent's own frame, from its virtual head, every tick;
/// never ends by itself.
class LockBodyTarget : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnUpdate() override;

private:
    glm::vec3 direction_{0.0f, 0.0f, 1.0f};
};

}  // namespace game
