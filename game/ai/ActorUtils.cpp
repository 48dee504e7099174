#include "game/ai/ActorUtils.h"

#include <glm/geometric.hpp>

#include "engine/core/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"

namespace game {

bool ActorUtils::CheckTargetInAngleDistance(const Actor* actor, glm::vec3 position, glm::vec3 forward,
                                            float distance, float angle, bool checkRayCast,
                                            float& lessAngle) {
    lessAngle = angle;
    if (!actor) return false;
    CharacterMotor* motor = actor->Motor();
    if (!motor) return false;
    const glm::vec3 head = motor->HeadPosition();
    const glm::vec3 toHead = head - position;
    const float a = engine::Mathf::Angle(forward, toHead);
    if (!(a < angle) || glm::dot(toHead, toHead) > distance * distance) return false;
    if (checkRayCast) {
        engine::RaycastHit hit;
        const auto mask = static_cast<uint32_t>(Layers::Get().FireObjectsLayerMasks);
        if (engine::Physics::Linecast(position, head, hit, mask, engine::QueryTriggers::Ignore) &&
            !Util::InHiearchyOf(hit.GetNode(), actor->GetNode()))
            return false;
    }
    lessAngle = a;
    return true;
}

}  // namespace game
