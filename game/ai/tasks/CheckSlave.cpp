/*
 * Counts the entries in the chosen actor's SlaveActors and passes that count first, SlaveCount
 * second, to the shared comparison.
 */
#include "game/ai/tasks/CheckSlave.h"

#include "game/actors/Actor.h"
#include "game/core/GameHelper.h"

namespace game {

void CheckSlave::Fields(engine::TaskFields& fields) {
    fields.Setting("CheckTarget", checkTarget_);
    fields.Param("TargetMotor", target_);
    fields.Setting("SlaveCount", slaveCount_);
    fields.Setting("CompareType", compareType_);
}

std::string CheckSlave::Label() const {
    return std::string("Check ") + (checkTarget_ ? "Target" : "") + " Slave: " + std::to_string(slaveCount_);
}

bool CheckSlave::OnCheck() {
    const CharacterMotor* motor = checkTarget_ ? TaskRules::Target(target_) : Agent();
    const Actor* actor = motor ? motor->Actor() : nullptr;
    // Without a motor or an actor there is no list to count, so the check fails even where a count
    // of zero would have passed.
    if (!actor) return false;
    return GameHelper::DoCompareByType(compareType_, static_cast<int>(actor->SlaveActors.size()),
                                       slaveCount_);
}

}  // namespace game
