/*
 * Has the agent's actor spawn its warning tip; an agent without an actor shows nothing and still
 * succeeds.
 */
#include "game/ai/tasks/ShowActorWarningTips.h"

#include "game/actors/Actor.h"

namespace game {

void ShowActorWarningTips::Fields(engine::TaskFields& fields) {
    fields.Setting("Life", life_);
}

void ShowActorWarningTips::OnStart() {
    if (Actor* actor = Agent()->Actor()) actor->SpawnActorWarningTip(life_);
    EndAction(true);
}

}  // namespace game
