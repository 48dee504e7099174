/*
 * Overwrites the target parameter with an empty motor handle and succeeds at once.
 */
#include "game/ai/tasks/GiveUpTarget.h"

namespace game {

void GiveUpTarget::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
}

void GiveUpTarget::OnStart() {
    target_.SetValue(MotorHandle());
    EndAction(true);
}

}  // namespace game
