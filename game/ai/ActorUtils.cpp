#include "game/ai/ActorUtils.h"

#include <glm/geometric.hpp>

#include "engine/core/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/Layers.h"

namespace game {

namespace {

/// The hit object belongs to the actor's object: the actor's object is its root, itself or an ancestor.
bool InHierarchyOf(engine::Node* target, engine::Node* parent) {
    if (!target || !parent) return false;
    if (target->Root() == parent) return true;
    for (engine::Node* node = target; node; node = node->Parent()) {
        if (node == parent) return true;
    }
    return false;
}

}  // namespace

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
            !InHierarchyOf(hit.GetNode(), actor->GetNode()))
            return false;
    }
    lessAngle = a;
    return true;
}

}  // namespace game
