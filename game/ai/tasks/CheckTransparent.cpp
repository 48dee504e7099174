/*
 * Reads the actor's IsTransparent flag; an agent without an actor fails.
 */
#include "game/ai/tasks/CheckTransparent.h"

#include "game/actors/Actor.h"

namespace game {

bool CheckTransparent::OnCheck() {
    const Actor* actor = Agent()->Actor();
    return actor && actor->IsTransparent;
}

}  // namespace game
