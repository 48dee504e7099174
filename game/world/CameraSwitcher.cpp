/*
 * Gives the node's yaw to the battle camera when a collider belonging to the current player enters
 * the volume, then disables itself.
 */
#include "game/world/CameraSwitcher.h"

#include "engine/physics/Collider.h"
#include "game/actors/Actor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/world/GameWorld.h"

namespace game {

void CameraSwitcher::OnTriggerEnter(engine::Collider& other) {
    GameWorld* world = GameWorld::Instance;
    Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    engine::Node* node = other.GetNode();
    // The player's own body or one of its parts.
    if (!player || !node || !node->IsChildOf(*player->GetNode())) return;
    if (ThirdPersonCamera* camera = world->CurrentCamera.Get())
        camera->HorizontalTarget = GetNode()->EulerAngles().y;
    // Reached without a camera too, so the first entry uses the switcher up either way.
    SetEnabled(false);
}

}  // namespace game
