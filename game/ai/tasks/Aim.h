#pragma once

#include <glm/vec3.hpp>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/EnemyFireTipType.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/hud/EnemyHighTipType.h"

namespace game {

/// Aims at the target's head for a random time, turning the aim point toward it tick by tick, with the
/// enemy's warning mark over its head. Fails on a lost target, a dead agent, a friend in the line of fire
/// or a reload; succeeds when the time is up.
class Aim : public engine::ActionTaskOf<CharacterMotor> {
public:
    /// One tick of the aim turn: moves the aim point toward target around the motor's position. In cover
    /// without a gun or tool aimed the point jumps onto the target. Otherwise, with a and b the offsets of
    /// the aim point and of the target from the motor, when the signed horizontal plus vertical angle
    /// differences from a to b add up to more than zero, a is turned and scaled toward b by
    /// clamp(rotateSpeed, 0, 1); else b is taken at once. The frame time does not enter: the factor is
    /// per tick. Also the helicopter's aim.
    static void AimTurn(const CharacterMotor& motor, glm::vec3& currentAim, glm::vec3 target,
                        float rotateSpeed);

    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

    /// The aim point (a world position).
    glm::vec3 CurrentAim() const { return currentAim_; }

private:
    MotorParam target_;
    float durationMin_ = 0.0f;
    float durationMax_ = 0.0f;
    float rotateSpeed_ = 6.0f;
    float warningGuideDelay_ = 0.0f;
    bool sendEnemyWarningGuide_ = false;
    bool aimFirstPos_ = false;
    bool useFireDelay_ = false;
    EnemyFireTipType fireTipType_ = EnemyFireTipType::None;
    EnemyHighTipType tipType_ = EnemyHighTipType::DependOnWeapon;
    bool showExplosionWarning_ = false;
    bool onlyFireAim_ = false;

    float duration_ = 0.0f;
    float startTime_ = 0.0f;
    glm::vec3 currentAim_{0.0f};
    bool guideOver_ = false;
    bool firstAimOver_ = false;
};

}  // namespace game
