/*
 * Turns a pivot node to face the target in one step, with no smoothing over time.
 */
#include "game/ai/tasks/LookAtTarget.h"

#include <glm/geometric.hpp>

#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"

namespace game {

void LookAtTarget::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Setting("UseFireBase", useFireBase_);
}

void LookAtTarget::OnStart() {
    CharacterMotor& agent = *Agent();
    const CharacterMotor* target = TaskRules::Target(target_);
    if (!target) {
        EndAction(false);
        return;
    }
    engine::Node* pivot = agent.GetNode();
    if (const Actor* actor = agent.Actor(); useFireBase_ && actor) {
        // An actor without a live fire base falls back to the agent's own node.
        if (engine::Node* fireBase = actor->FireBase.Get()) pivot = fireBase;
    }
    const glm::vec3 from = pivot->Position();
    glm::vec3 to = target->GetNode()->Position();
    // Levelling the height keeps the pivot from tilting: from (0, 1, 0) to a target at (3, 5, 4)
    // the direction is (3, 0, 4).
    to.y = from.y;
    // A target straight above or below leaves the facing as it is.
    if (glm::length(to - from) > 1e-5f) pivot->SetRotation(engine::Quat::LookRotation(to - from));
    EndAction(true);
}

}  // namespace game
