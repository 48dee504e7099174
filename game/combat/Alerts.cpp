#include "game/combat/Alerts.h"

#include <algorithm>
#include <array>
#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/actors/Actor.h"
#include "game/ai/GeneratedAlert.h"
#include "game/ai/Util.h"
#include "game/combat/AIListener.h"
#include "game/combat/AIListeners.h"
#include "game/core/Layers.h"

namespace game {

void Alerts::Broadcast(glm::vec3 position, float range, bool isHostile, Actor* actor, bool isDirect) {
    if (!(range > 0.0f)) return;
    GeneratedAlert alert;
    alert.Position = position;
    alert.Range = range;
    alert.IsHostile = isHostile;
    alert.Actor = actor;
    alert.IsDirect = isDirect;
    // Nobody near enough to hear: the query (which walks every collider about, body parts included)
    // would find no one to hand the alert to.
    const auto& listeners = AIListeners::All();
    if (std::none_of(listeners.begin(), listeners.end(), [&](const AIListener* listener) {
            return listener->IsActiveAndEnabled() &&
                   glm::distance(listener->GetNode()->Position(), position) < listener->Hearing * range;
        }))
        return;
    const int count = engine::Physics::OverlapSphereNonAlloc(
        position, range, Util::Colliders, static_cast<uint32_t>(Layers::Get().CharacterLayerMasks),
        engine::QueryTriggers::Ignore);
    if (count <= 0) return;
    // A listener may query the shared buffer again (or destroy what was found): hand out from a copy.
    std::array<engine::Handle<engine::Collider>, Util::MaxColliders> found;
    for (int i = 0; i < count; ++i) found[static_cast<size_t>(i)] = Util::Colliders[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = found[static_cast<size_t>(i)].Get();
        if (!collider) continue;
        AIListener* listener = AIListeners::Get(collider->GetNode());
        if (!listener || !listener->IsActiveAndEnabled()) continue;
        if (glm::distance(listener->GetNode()->Position(), position) < listener->Hearing * range)
            listener->Hear(alert);
    }
}

}  // namespace game
