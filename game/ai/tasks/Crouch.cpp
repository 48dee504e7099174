#include "game/ai/tasks/Crouch.h"

#include "engine/core/Random.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

void Crouch::Fields(engine::TaskFields& fields) {
    fields.Setting("DurationMin", durationMin_);
    fields.Setting("DurationMax", durationMax_);
}

void Crouch::OnStart() {
    startTime_ = TaskRules::Now();
    duration_ = engine::Random::Range(durationMin_, durationMax_);
}

void Crouch::OnUpdate() {
    // The crouch is a one-frame wish: held by asking again every tick.
    Agent()->InputCrouch();
    if (TaskRules::Now() - startTime_ >= duration_) EndAction(true);
}

}  // namespace game
