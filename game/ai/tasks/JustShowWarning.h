#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/EnemyFireTipType.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/hud/EnemyHighTipType.h"

namespace game {

/// The warnings of an attack without the attack: raises the aim warnings of an enemy at its start, waits
/// a random duration (lengthened by the time-slow fire delay) and succeeds; fails when the target is lost
/// while CheckTarget is on. An interrupted run takes the exclamation mark back; a run that ends by itself
/// leaves the HUD to time the mark out.
class JustShowWarning : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

private:
    bool checkTarget_ = true;
    MotorParam target_;
    float durationMin_ = 0.0f;
    float durationMax_ = 0.0f;
    bool useFireDelay_ = false;
    EnemyFireTipType fireTipType_ = EnemyFireTipType::None;
    EnemyHighTipType tipType_ = EnemyHighTipType::DependOnWeapon;
    bool showExplosionWarning_ = false;

    float duration_ = 0.0f;
    float startTime_ = 0.0f;
};

}  // namespace game
