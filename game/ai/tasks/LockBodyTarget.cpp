/*
 * Places the body target each tick at an offset from the virtual head, given in the agent's frame,
 * so the point turns with the agent.
 */
#include "game/ai/tasks/LockBodyTarget.h"

#include "engine/scene/Node.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

void LockBodyTarget::Fields(engine::TaskFields& fields) {
    fields.Setting("Direction", direction_);
}

void LockBodyTarget::OnUpdate() {
    CharacterMotor& agent = *Agent();
    agent.SetBodyTarget(agent.VirtualHead() + agent.GetNode()->TransformDirection(direction_),
                        TaskRules::BodyTurnSpeed);
}

}  // namespace game
