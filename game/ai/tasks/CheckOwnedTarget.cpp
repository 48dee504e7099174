/*
 * Needs the parameter both linked and filled; the target's condition is not examined.
 */
#include "game/ai/tasks/CheckOwnedTarget.h"

namespace game {

void CheckOwnedTarget::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
}

bool CheckOwnedTarget::OnCheck() {
    return target_.IsLinked() && !target_.IsEmpty();
}

}  // namespace game
