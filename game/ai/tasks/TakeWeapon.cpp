/*
 * Hands the graph's slot index to the motor as it stands and ends in the same call.
 */
#include "game/ai/tasks/TakeWeapon.h"

namespace game {

void TakeWeapon::Fields(engine::TaskFields& fields) {
    fields.Setting("Index", index_);
}

void TakeWeapon::OnStart() {
    Agent()->InputTakeWeapon(index_);
    EndAction(true);
}

}  // namespace game
