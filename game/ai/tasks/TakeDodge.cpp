/*
 * Starts one roll, probing for a free angle from half a unit above the agent's node, then polls
 * the motor each tick until the roll ends.
 */
#include "game/ai/tasks/TakeDodge.h"

#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Util.h"

namespace game {

void TakeDodge::OnStart() {
    CharacterMotor* agent = Agent();
    engine::Node* node = agent->GetNode();
    agent->InputRoll(
        Util::RandomUnobstructedAngle(node, node->Position() + glm::vec3(0.0f, 0.5f, 0.0f), 2.0f, 10));
}

void TakeDodge::OnUpdate() {
    if (!Agent()->IsRolling()) EndAction(true);
}

}  // namespace game
