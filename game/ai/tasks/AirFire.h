#pragma once

#include <glm/vec3.hpp>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/HelicopterController.h"
#include "game/ai/tasks/EnemyFireTipType.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// The helicopter's fire: fires its character's gun at the target's head, in a sweep that starts at the
/// aim point and turns one way or the other around the helicopter, or at a fixed point, while hovering
/// toward the target; or throws one grenade. Ends with success on its timer, after one shot wish with
/// `IsOnce`, on a friend in the line of fire, on a reload and after the grenade wish; fails on an invalid
/// target. Hands the hover back to the controller (AimStop) at every end.
class AirFire : public engine::ActionTaskOf<HelicopterController> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

    glm::vec3 CurrentAim() const { return currentAim_; }
    /// Degrees per second of the sweep, its sign this run's direction.
    float DeltaAngle() const { return deltaAngle_; }

private:
    CharacterMotor* motor() const;

    bool checkTarget_ = true;
    MotorParam target_;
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
    float keepDistance_ = 15.0f;
    float maxDistance_ = 20.0f;

    float duration_ = 0.0f;
    float startTime_ = 0.0f;
    glm::vec3 currentAim_{0.0f};
    float deltaAngle_ = 0.0f;
};

}  // namespace game
