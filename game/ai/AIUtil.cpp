#include "game/ai/AIUtil.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/actors/Actor.h"
#include "game/actors/Actors.h"
#include "game/core/Layers.h"

namespace game {

std::array<Actor*, AIUtil::ActorCapacity> AIUtil::Actors{};
std::array<engine::Collider*, AIUtil::ColliderCapacity> AIUtil::colliders_{};

int AIUtil::FindActors(glm::vec3 position, float radius, const engine::Node* ignore) {
    const Layers& layers = Layers::Get();
    const uint32_t mask = static_cast<uint32_t>(layers.CharacterLayerMasks | layers.DroneLayerMasks);
    const int found = engine::Physics::OverlapSphereNonAlloc(position, radius, colliders_, mask);
    int count = 0;
    for (int i = 0; i < found && count < ActorCapacity; ++i) {
        engine::Collider* collider = colliders_[i];
        if (!collider) continue;
        const engine::Node* node = collider->GetNode();
        if (!node || node == ignore) continue;
        // A collider of a body part belongs to the actor of the nearest ancestor that has one.
        Actor* actor = nullptr;
        for (const engine::Node* at = node; at && !actor; at = at->Parent()) actor = Actors::Get(at);
        if (!actor || !actor->IsAlive()) continue;
        Actors[count++] = actor;
    }
    return count;
}

}  // namespace game
