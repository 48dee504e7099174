#include "game/ai/tasks/DisableMovement.h"

#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

std::string DisableMovement::OnAwake() {
    CharacterMotor* agent = Agent();
    movement_ = agent ? TaskRules::Movement(*agent) : nullptr;
    obstacle_ = agent ? agent->GetNode()->GetComponent<engine::NavMeshObstacle>() : nullptr;
    return {};
}

void DisableMovement::OnStart() {
    if (!movement_) {
        EndAction(false);
        return;
    }
    movement_->SetEnabled(false);
    if (engine::RigidBody* body = Agent()->Body()) body->SetIsKinematic(true);
    if (obstacle_) {
        // Our obstacle re-cuts only when it moves past its threshold, so a carving one that stands still
        // carves once and stays cut.
        obstacle_->SetCarving(true);
        obstacle_->SetEnabled(true);
    }
    EndAction(true);
}

}  // namespace game
