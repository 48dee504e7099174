/*
 * Each update copies the current player's position into `pos`, then moves the node there unless
 * the third-person camera cached in `Start` has a target; without a world or player nothing
 * changes.
 */
#include "game/world/CameraBase.h"

#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/world/GameWorld.h"

namespace game {

void CameraBase::Start() {
    _camera = GetNode()->GetComponent<ThirdPersonCamera>();
}

void CameraBase::Update() {
    const GameWorld* world = GameWorld::Instance;
    const Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    if (!player) return;
    pos = player->GetNode()->Position();
    if (const ThirdPersonCamera* camera = _camera.Get(); camera && camera->Target) return;
    GetNode()->SetPosition(pos);
}

}  // namespace game
