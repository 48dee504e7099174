/*
 * Writes the current task time into the EnterTime parameter and ends in the same call.
 */
#include "game/ai/tasks/EnterCD.h"

#include "game/ai/tasks/TaskRules.h"

namespace game {

void EnterCD::Fields(engine::TaskFields& fields) {
    fields.Param("EnterTime", enterTime_);
}

void EnterCD::OnStart() {
    enterTime_.SetValue(TaskRules::Now());
    EndAction(true);
}

}  // namespace game
