#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/FindType.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Looks for a target within an angle and distance of the agent's head and body facing, stores it in
/// `TargetMotor` (or empties it) and ends in its start: success when one was found. The distance is
/// capped by the agent's sight. A boss looking for the player looks past whatever hides it, from its
/// first run on.
class FindTarget : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

    /// The kind of target searched for (a boss's Player becomes ForcePlayer at its first run).
    FindType FindTargetType() const { return findTargetType_; }

private:
    FindType findTargetType_ = FindType::Player;
    MotorParam target_;
    float angle_ = 45.0f;
    float distance_ = 100.0f;
    bool checkRayCast_ = false;
};

}  // namespace game
