#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// A flickering ghost: the character turns transparent when the task is first bound, and each run makes
/// one change after the matching wait: back to visible once it has been transparent for Duration
/// seconds, transparent again once it has been visible for CD seconds. Run in a loop, the character
/// alternates between the two. The phase and times last between runs.
class ChangeTransparent : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string OnAwake() override;
    void OnUpdate() override;

private:
    void Enter();

    float duration_ = 0.0f;
    float cd_ = 0.0f;

    bool isInTransparent_ = false;
    float enterTime_ = 0.0f;
    float exitTime_ = 0.0f;
};

}  // namespace game
