#pragma once

#include <glm/vec3.hpp>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/EnemyFireTipType.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Fires the agent's gun for a run time: at the target (head or feet), in a sideways sweep, or at a fixed
/// point; or throws one grenade at the target's feet. Ends with success on its timer, after one shot
/// wish with `IsOnce`, on a friend in the line of fire, on a reload and after the grenade wish.
class Fire : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

private:
    bool checkTarget_ = true;
    MotorParam target_;
    engine::BBParameter<float> duration_param_;
    bool isOnce_ = false;
    float durationMin_ = 0.0f;
    float durationMax_ = 0.0f;
    bool aimTarget_ = true;
    bool pingPongFire_ = false;
    float pingPongAngle_ = 60.0f;
    bool useEnemyPosPingPong_ = false;
    WeaponFireSlot fireSlot_ = WeaponFireSlot::All;
    bool isGrenade_ = false;
    EnemyFireTipType fireTipType_ = EnemyFireTipType::None;
    bool onlyFireAim_ = false;
    bool aimTargetFeet_ = false;

    float duration_ = 0.0f;
    float startTime_ = 0.0f;
    glm::vec3 currentAim_{0.0f};
    float deltaAngle_ = 0.0f;
};

}  // namespace game
