/*
 * Scales the wanted shot count by the actor's attack rate before comparing; Label and OnCheck
 * share the same scaling, so the text shows the real threshold.
 */
#include "game/ai/tasks/CheckFiredCount.h"

#include "game/actors/Actor.h"
#include "game/ai/tasks/ConditionText.h"
#include "game/core/GameHelper.h"

namespace game {

namespace {
// Falls back to 1 without a motor or actor, which leaves the count unscaled.
float AttackRateOf(const CharacterMotor* motor) {
    const Actor* actor = motor ? motor->Actor() : nullptr;
    return actor ? actor->AttackRateFactor() : 1.0f;
}
}  // namespace

void CheckFiredCount::Fields(engine::TaskFields& fields) {
    fields.Param("FireCount", fireCount_);
    fields.Setting("CompareType", compareType_);
}

std::string CheckFiredCount::Label() const {
    const CharacterMotor* motor = Agent();
    return "FireCount: " + std::to_string(motor ? motor->FiredCount : 0) + " " +
           ConditionText::Of(compareType_) + " " +
           ConditionText::Of(static_cast<float>(fireCount_.Value()) * AttackRateOf(motor));
}

bool CheckFiredCount::OnCheck() {
    if (fireCount_.IsUnset()) return false;
    const float fired = static_cast<float>(Agent()->FiredCount);
    // Compared as floats, so fractions survive: 5 shots at a factor of 1.5 give a threshold of
    // 7.5.
    return GameHelper::DoCompareByType(compareType_, fired,
                                       static_cast<float>(fireCount_.Value()) * AttackRateOf(Agent()));
}

}  // namespace game
