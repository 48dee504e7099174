#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// True when the player (taken once, when the graph starts) stands closer to the agent than `CheckDis`;
/// the distance measured is kept for the label.
class CheckDistancePlayer : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string OnAwake() override;
    std::string Label() const override;
    bool OnCheck() override;

private:
    float checkDis_ = 0.0f;
    ComponentHandle<Actor> player_;
    float distance_ = 0.0f;
};

}  // namespace game
