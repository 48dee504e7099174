/*
 * Compares a share of maximum health, not points, with the threshold.
 */
#include "game/ai/tasks/CheckHealth.h"

#include "game/actors/Actor.h"
#include "game/ai/tasks/ConditionText.h"
#include "game/core/GameHelper.h"

namespace game {

void CheckHealth::Fields(engine::TaskFields& fields) {
    fields.Setting("LossOfBlood", lossOfBlood_);
    fields.Setting("LastHealthDiff", lastHealthDiff_);
    fields.Setting("Threshold", threshold_);
    fields.Setting("CompareType", compareType_);
}

std::string CheckHealth::Label() const {
    return std::string("HP: ") + (lossOfBlood_ ? "Loss" : "Curt") + " " + ConditionText::Of(compareType_) +
           " " + ConditionText::Of(threshold_);
}

bool CheckHealth::OnCheck() {
    const Actor* actor = Agent()->Actor();
    if (!actor) return false;
    const float health = actor->Health();
    const float max = actor->MaxHealth();
    // With a maximum of 100, LastHealthDiff 0.2 and health 50, the loss is (80 - 50) / 100 = 0.3.
    // Above the 80 level it turns negative: health 90 gives -0.1.
    const float measured = lossOfBlood_ ? (max * (1.0f - lastHealthDiff_) - health) / max : health / max;
    return GameHelper::DoCompareByType(compareType_, measured, threshold_);
}

}  // namespace game
