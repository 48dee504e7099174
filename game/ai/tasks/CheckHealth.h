#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/data/DataEnums.h"

namespace game {

/// Compares the actor's health share (or, with `LossOfBlood`, the share lost below the level
/// 1 - `LastHealthDiff`) with `Threshold`.
class CheckHealth : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string Label() const override;
    bool OnCheck() override;

private:
    bool lossOfBlood_ = false;
    float lastHealthDiff_ = 0.0f;
    float threshold_ = 0.5f;
    CompareType compareType_ = CompareType::ELesser;
};

}  // namespace game
