#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/data/DataEnums.h"

namespace game {

/// Compares the agent's shots fired with `FireCount` x the actor's attack rate factor.
class CheckFiredCount : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string Label() const override;
    bool OnCheck() override;

private:
    engine::BBParameter<int> fireCount_;
    CompareType compareType_ = CompareType::ELesser;
};

}  // namespace game
