#include "game/ai/tasks/CheckSeeTarget.h"

#include <glm/geometric.hpp>

#include "engine/physics/Physics.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"

namespace game {

void CheckSeeTarget::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Setting("SeeTargetDistPercent", seeTargetDistPercent_);
}

bool CheckSeeTarget::OnCheck() {
    const CharacterMotor* target = TaskRules::Target(target_);
    if (!target || !target->IsAlive) return false;
    const glm::vec3 origin = Agent()->AimOrigin();
    const glm::vec3 head = target->HeadPosition();
    const float distance = glm::distance(origin, head);
    // A head beyond what the agent can see (its sight distance after smoke and dark areas) is not seen,
    // however clear the line: the same cap the target search and the other sight checks use.
    if (TaskRules::SightDistance(*Agent(), distance) < distance) return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Linecast(origin, head, hit,
                                   static_cast<uint32_t>(Layers::Get().FireObjectsLayerMasks),
                                   engine::QueryTriggers::Ignore))
        return true;
    // Only a block close in front of the gun counts: one near the target (its own cover) does not stop
    // the shot from mattering.
    return hit.distance >= distance * seeTargetDistPercent_ ||
           Util::InHiearchyOf(hit.GetNode(), target->GetNode());
}

}  // namespace game
