#pragma once

#include <glm/vec3.hpp>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Strikes the target with the melee weapon in hand for a run time (or once), aiming at its head.
/// Fails at its start without a valid target and, with `CheckTarget`, on a lost one.
class MeleeAttack : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;

private:
    bool checkTarget_ = true;
    MotorParam target_;
    bool isOnce_ = false;
    float durationMin_ = 0.0f;
    float durationMax_ = 0.0f;
    bool aimTarget_ = true;
    WeaponFireSlot fireSlot_ = WeaponFireSlot::All;

    float duration_ = 0.0f;
    float startTime_ = 0.0f;
    glm::vec3 currentAim_{0.0f};
};

}  // namespace game
