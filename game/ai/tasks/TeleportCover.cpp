/*
 * Asks the world for a free cover and teleports the agent there, ending in the same call. Having
 * no world counts as having no free cover, so the task fails.
 */
#include "game/ai/tasks/TeleportCover.h"

#include "game/actors/CharacterMotor.h"
#include "game/world/GameWorld.h"

namespace game {

void TeleportCover::Fields(engine::TaskFields& fields) {
    fields.Setting("isRandom", isRandom_);
}

void TeleportCover::OnStart() {
    CharacterMotor* agent = Agent();
    Cover* cover =
        GameWorld::Instance ? GameWorld::Instance->GetFreeCover(agent->Actor(), isRandom_) : nullptr;
    if (!cover) {
        EndAction(false);
        return;
    }
    agent->InputTeleportCover(cover);
    EndAction(true);
}

}  // namespace game
