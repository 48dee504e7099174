#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// A cooldown kept in the blackboard (shared with EnterCD through `EnterTime`): passes when `CD`
/// seconds (shortened by the boss madness) went by since `EnterTime`, and then stamps `EnterTime` with now.
/// With `FirstTimeTrue` the first check after the graph starts passes.
class CheckCD : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string OnAwake() override;
    bool OnCheck() override;

private:
    engine::BBParameter<float> enterTime_;
    engine::BBParameter<float> cd_{3.0f};
    bool isSupportMadness_ = true;
    bool firstTimeTrue_ = true;
};

}  // namespace game
