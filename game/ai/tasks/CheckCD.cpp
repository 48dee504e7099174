/*
 * A check with a side effect: passing restarts the cooldown, while a failed check leaves the stamp
 * alone.
 */
#include "game/ai/tasks/CheckCD.h"

#include "game/actors/Actor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

void CheckCD::Fields(engine::TaskFields& fields) {
    fields.Param("EnterTime", enterTime_);
    fields.Param("CD", cd_);
    fields.Setting("IsSupportMadness", isSupportMadness_);
    fields.Setting("FirstTimeTrue", firstTimeTrue_);
}

std::string CheckCD::OnAwake() {
    // Backdates the stamp by a full cooldown: with CD 3 it becomes -3, so at time 0 the elapsed 3
    // seconds already suffice.
    if (firstTimeTrue_) enterTime_.SetValue(-cd_.Value());
    return {};
}

bool CheckCD::OnCheck() {
    const Actor* actor = Agent()->Actor();
    const float factor =
        isSupportMadness_ && actor && actor->IsSupportMadness ? actor->MadnessAttackCDFactor() : 1.0f;
    const float now = TaskRules::Now();
    if (now - enterTime_.Value() < cd_.Value() * factor) return false;
    enterTime_.SetValue(now);
    return true;
}

}  // namespace game
