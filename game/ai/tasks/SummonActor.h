#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Calls `ActorCount` actors of the record `ActorId` into the battle as the agent's summons (they die
/// with it): at the battle world's summon points, taken in turn from the queue all summoners share, or
/// at the agent's own place. Succeeds at once; a summon with no summon point to stand on is skipped.
class SummonActor : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    std::string Label() const override;

private:
    int actorId_ = 0;
    int actorCount_ = 1;
    bool useEnemySummonPoint_ = true;
};

}  // namespace game
