#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Throws a grenade at the target along an arc planned here, then waits until the grenade has left the
/// hand. Without a target or a grenade it throws nothing and succeeds on its first tick.
class ThrowGrenade : public engine::ActionTaskOf<CharacterMotor> {
public:
    /// Points of the planned arc; the buffer lives with the task and serves every run.
    static constexpr int PathCapacity = 128;

    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;

private:
    MotorParam target_;
    std::array<glm::vec3, PathCapacity> grenadePath_{};
};

}  // namespace game
