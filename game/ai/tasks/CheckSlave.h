#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/data/DataEnums.h"

namespace game {

/// Compares the number of slaves of the agent (or, with `CheckTarget`, of the target) with `SlaveCount`.
class CheckSlave : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string Label() const override;
    bool OnCheck() override;

private:
    bool checkTarget_ = false;
    MotorParam target_;
    int slaveCount_ = 0;
    CompareType compareType_ = CompareType::EGreater;
};

}  // namespace game
