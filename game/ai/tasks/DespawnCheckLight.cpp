/*
 * Hands each node still alive in the list to the battle manager's despawner with a zero second
 * argument; a missing manager or an unset list is simply skipped.
 */
#include "game/ai/tasks/DespawnCheckLight.h"

#include "engine/scene/Node.h"
#include "game/world/BattleManager.h"

namespace game {

void DespawnCheckLight::Fields(engine::TaskFields& fields) {
    fields.Param("LightGOs", lightGOs_);
}

void DespawnCheckLight::OnStart() {
    BattleManager* hub = BattleManager::Current.get();
    if (hub && !lightGOs_.IsUnset()) {
        for (const engine::Handle<engine::Node>& light : lightGOs_.Value())
            if (engine::Node* node = light.Get()) hub->GameFxDespawner(node, 0.0f);
    }
    EndAction(true);
}

}  // namespace game
