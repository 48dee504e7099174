/*
 * Tests the cover state of one motor, the agent's or the target's.
 */
#include "game/ai/tasks/CheckCover.h"

namespace game {

void CheckCover::Fields(engine::TaskFields& fields) {
    fields.Setting("CheckTarget", checkTarget_);
    fields.Param("TargetMotor", target_);
    fields.Setting("IsExcludeCoverOffset", isExcludeCoverOffset_);
}

bool CheckCover::OnCheck() {
    const CharacterMotor* motor = checkTarget_ ? TaskRules::Target(target_) : Agent();
    // A missing target counts as not in cover, so the check fails rather than reading null.
    if (!motor || !motor->IsInCover()) return false;
    return !isExcludeCoverOffset_ || !motor->IsInCoverOffset();
}

}  // namespace game
