/*
 * Orders the cover search before the take-cover input, then ends without waiting for either.
 */
#include "game/ai/tasks/TakeCover.h"

#include "game/actors/CharacterMotor.h"

namespace game {

void TakeCover::OnStart() {
    CharacterMotor* agent = Agent();
    agent->InputImmediateCoverSearch();
    agent->InputTakeCover();
    EndAction(true);
}

}  // namespace game
