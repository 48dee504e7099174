#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// A wait scaled by the character's attack cooldown factor: (waitTime + a random offset drawn once per
/// run) × Actor.AttackCDFactor seconds, then the run ends with finishStatus.
class WaitCD : public engine::ActionTaskOf<CharacterMotor> {
public:
    /// How the run ends once the wait is over.
    enum class FinishStatus { Failure = 0, Success = 1 };

    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    /// "Wait {0} sec." with waitTime × the attack cooldown factor (the parameter's own text without an
    /// agent).
    std::string Label() const override;

private:
    float Factor() const;

    engine::BBParameter<float> waitTime_ = 1.0f;
    FinishStatus finishStatus_ = FinishStatus::Success;
    float randomOffsetMin_ = 0.0f;
    float randomOffsetMax_ = 0.0f;

    float offset_ = 0.0f;
};

}  // namespace game
