#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

class AIMovement;

/// Runs the agent up to its target (or to the target's cover aim point) until it is within
/// `keepDistance`, optionally waiting there for a clear line, rolling now and then while the target is in
/// sight, and giving up with success after `Duration` seconds when `UseDuration` is on.
class CloseToTarget : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    std::string Label() const override;

private:
    MotorParam target_;
    engine::BBParameter<float> keepDistance_{0.1f};
    bool untileRaycast_ = false;
    float rotateSpeed_ = 0.0f;
    bool useTargetCoverPos_ = false;
    bool aim_ = false;
    bool randomRoll_ = false;
    float rollProb_ = 0.0f;
    float rollCD_ = 0.0f;
    float rollRandomAngle_ = 60.0f;
    bool useDuration_ = false;
    float duration_ = 2.0f;
    bool checkVirtualHead_ = false;

    AIMovement* movement_ = nullptr;
    glm::vec3 targetPos_{0.0f};
    float startTime_ = 0.0f;
    float lastRollTime_ = 0.0f;
};

}  // namespace game
