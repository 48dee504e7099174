/*
 * Follows the target's motor to its actor and on to the actor it currently aims at, then compares
 * that one with the agent. Label and OnCheck share the lookup.
 */
#include "game/ai/tasks/CheckTargetAim.h"

#include "game/actors/Actor.h"

namespace game {

namespace {
// Null when a link in the chain is missing, so callers test just the result.
const Actor* AimActorOf(const MotorParam& target) {
    const CharacterMotor* motor = TaskRules::Target(target);
    const Actor* actor = motor ? motor->Actor() : nullptr;
    return actor ? actor->CurrentAimActor.Get() : nullptr;
}
}  // namespace

void CheckTargetAim::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
}

std::string CheckTargetAim::Label() const {
    const Actor* aimed = AimActorOf(target_);
    return "Aim " + (aimed ? aimed->GetNode()->Name() : std::string("None"));
}

bool CheckTargetAim::OnCheck() {
    if (!target_.IsLinked()) return false;
    const Actor* aimed = AimActorOf(target_);
    const Actor* self = Agent()->Actor();
    // Identity is decided by UniqueId, not by pointer.
    return aimed && self && aimed->UniqueId == self->UniqueId;
}

}  // namespace game
