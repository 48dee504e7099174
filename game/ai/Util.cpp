#include "game/ai/Util.h"

#include <array>

#include "engine/core/Finite.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/actors/Actor.h"
#include "game/ai/Cover.h"
#include "game/core/Layers.h"

namespace game {

namespace {

// The hit buffer the queries share (the main thread's alone).
std::array<engine::RaycastHit, 32> gHits;

}  // namespace

bool Util::InHiearchyOf(const engine::Node* target, const engine::Node* parent) {
    if (!parent) return false;
    // The root is among the ancestors, so walking up answers all three cases.
    for (const engine::Node* node = target; node; node = node->Parent())
        if (node == parent) return true;
    return false;
}

bool Util::IsFree(const engine::Node* target, glm::vec3 origin, glm::vec3 direction, float distance,
                  bool coverIsFree, bool actorIsFree) {
    if (!(distance > 0.0f) || !engine::IsFinite(origin) || !engine::IsFinite(direction)) return true;
    const Layers& layers = Layers::Get();
    const uint32_t mask = static_cast<uint32_t>(layers.CoverLayerMasks | layers.ObstacleLayerMasks);
    const int count = engine::Physics::RaycastNonAlloc(origin, direction, gHits, distance, mask,
                                                       engine::QueryTriggers::Collide);
    bool free = true;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = gHits[static_cast<size_t>(i)];
        const engine::Node* node = hit.GetNode();
        if (!node || !hit.collider) continue;
        if (hit.collider->IsTrigger()) {
            if (coverIsFree && Cover::Of(node)) return true;
            continue;
        }
        if (actorIsFree && node->GetComponentInParent<Actor>()) return true;
        if (!InHiearchyOf(node, target)) free = false;
    }
    return free;
}

bool Util::IsFreeActorMove(glm::vec3 origin, glm::vec3 direction, float distance, const Actor* actor) {
    if (!(distance > 0.0f) || !engine::IsFinite(origin) || !engine::IsFinite(direction)) return true;
    const engine::Node* self = actor ? actor->GetNode() : nullptr;
    const engine::CapsuleCollider* capsule = self ? self->GetComponent<engine::CapsuleCollider>() : nullptr;
    const float radius = capsule ? capsule->Radius() : 0.3f;
    const float height = capsule ? capsule->Height() : 2.0f;
    const int count = engine::Physics::SphereCastNonAlloc(
        origin + glm::vec3(0.0f, height * 0.5f, 0.0f), radius, direction, gHits, distance,
        static_cast<uint32_t>(Layers::Get().CharacterLayerMasks), engine::QueryTriggers::Ignore);
    for (int i = 0; i < count; ++i) {
        const engine::Node* node = gHits[static_cast<size_t>(i)].GetNode();
        if (!node || (self && InHiearchyOf(node, self))) continue;
        if (node->GetComponentInParent<Actor>()) return false;
    }
    return true;
}

}  // namespace game
