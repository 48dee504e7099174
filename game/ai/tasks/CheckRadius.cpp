/*
 * Counts targets around the actor afresh on each check and compares the two whole numbers.
 */
#include "game/ai/tasks/CheckRadius.h"

#include "game/actors/Actor.h"
#include "game/ai/ActorUtils.h"
#include "game/core/GameHelper.h"

namespace game {

void CheckRadius::Fields(engine::TaskFields& fields) {
    fields.Setting("Radius", radius_);
    fields.Setting("FindType", findType_, FindType::Player, FindType::ForcePlayer);
    fields.Setting("Amount", amount_);
    fields.Setting("Comparer", comparer_);
}

bool CheckRadius::OnCheck() {
    const Actor* actor = Agent()->Actor();
    // Without an actor there is no centre to search from, so the check fails whatever the
    // comparer.
    if (!actor) return false;
    const int found = ActorUtils::FindTargetAmountByDistance(findType_, actor->FeetPosition(), radius_);
    return GameHelper::DoCompareByType(comparer_, found, amount_);
}

}  // namespace game
