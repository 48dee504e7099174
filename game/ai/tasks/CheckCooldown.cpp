/*
 * A cooldown held in the node itself, where a passing check also starts the next wait.
 */
#include "game/ai/tasks/CheckCooldown.h"

#include "game/actors/Actor.h"
#include "game/ai/tasks/ConditionText.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

void CheckCooldown::Fields(engine::TaskFields& fields) {
    fields.Setting("LastTime", lastTime_);
    fields.Setting("CooldownTime", cooldownTime_);
    fields.Setting("IsSupportMadness", isSupportMadness_);
}

std::string CheckCooldown::Label() const {
    return "Check CD: " + ConditionText::Of(cooldownTime_);
}

bool CheckCooldown::OnCheck() {
    const Actor* actor = Agent()->Actor();
    const float factor =
        isSupportMadness_ && actor && actor->IsSupportMadness ? actor->MadnessAttackCDFactor() : 1.0f;
    const float now = TaskRules::Now();
    // The default stamp of -100 lets a 3 second cooldown pass at time 0. A madness factor of 0.5
    // would cut those 3 seconds to 1.5.
    if (now - lastTime_ < cooldownTime_ * factor) return false;
    lastTime_ = now;
    return true;
}

}  // namespace game
