/*
 * Copies the battle camera's Euler angles onto a node; Update applies the static helpers to its
 * own node, and other code can call them directly.
 */
#include "game/combat/FaceToBattleCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

engine::Camera* FaceToBattleCamera::BattleCamera() {
    if (!GameMenu::Instance || GameMenu::Instance->state == GameState::Ready || !GameWorld::Instance)
        return nullptr;
    return GameWorld::Instance->MainCamera();
}

void FaceToBattleCamera::FaceBattleCamera(engine::Node& node) {
    engine::Camera* camera = BattleCamera();
    if (!camera) return;
    const glm::vec3 euler = camera->GetNode()->EulerAngles();
    // Writing only on a difference spares the node a needless transform change.
    if (node.EulerAngles() != euler) node.SetEulerAngles(euler);
}

void FaceToBattleCamera::Update() {
    FaceBattleCamera(*GetNode());
}

}  // namespace game
