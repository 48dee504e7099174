// The battle world's work of each frame, physics step and late frame: the hub's ticks, the HUD's markers,
// the summon queue, the hurt slow motion, culling and the crosshair.

#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

void GameWorld::UpdateCrossHair(glm::vec3 aimPosition, float alpha) {
    _crossHairAlpha = alpha;
    engine::Node* root = CrossHairRoot.Get();
    if (!_hasCrossHairPosition || aimPosition != lastCrossHairPosition) {
        _hasCrossHairPosition = true;
        lastCrossHairPosition = aimPosition;
        engine::Camera* camera = engine::Camera::Main();
        if (root && camera) {
            const glm::vec3 screen = camera->WorldToScreenPoint(aimPosition);
            root->SetPosition(glm::vec3(screen.x, screen.y, root->Position().z));
        }
    }
    if (root)
        if (auto* group = root->GetComponent<engine::CanvasGroup>()) group->SetAlpha(alpha);
}

void GameWorld::Update() {
    if (!IsSuspended && BattleManager::Current) BattleManager::Current->OnUpdate();
}

void GameWorld::FixedUpdate() {
    if (IsSuspended || !BattleManager::Current) return;
    BattleManager::Current->OnFixedUpdate();
    BattleManager::Current->OnDestroyUpdate();
}

void GameWorld::ResetCameraCull() {}

void GameWorld::LateUpdate() {
    if (!IsSuspended && BattleManager::Current) BattleManager::Current->OnLateUpdate();
}

}  // namespace game
