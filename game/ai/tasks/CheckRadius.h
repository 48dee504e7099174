#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/FindType.h"
#include "game/data/DataEnums.h"

namespace game {

/// Compares the number of targets of kind `FindType` within `Radius` of the actor's feet with `Amount`.
class CheckRadius : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    bool OnCheck() override;

private:
    float radius_ = 2.0f;
    FindType findType_ = FindType::Enemy;
    int amount_ = 1;
    CompareType comparer_ = CompareType::EGreater;
};

}  // namespace game
