#include "game/world/GameWorld.h"

#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ai/Cover.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Texts.h"
#include "game/core/feedback/EasyCameraShaker.h"
#include "game/data/IBattleWorld.h"

namespace game {

bool GameWorld::IsRunning() {
    return Instance != nullptr && Instance->BattleRunning;
}

const BattleInfluences& GameWorld::CurrentInfluences() {
    static const BattleInfluences defaults;
    return IBattleWorld::Current ? IBattleWorld::Current->Influences() : defaults;
}

void GameWorld::OnPlayerHurt(bool armorWasUp) {
    if (!armorWasUp) return;
    EventDispatcher::TriggerEvent(Texts::EventOnArmorBreak);
}

void GameWorld::UpdateCrossHair(glm::vec3 aimPosition, float alpha) {
    _crossHairAlpha = alpha;
    engine::Node* root = CrossHairRoot.Get();
    if (!_hasCrossHairAimPosition || aimPosition != _crossHairAimPosition) {
        _hasCrossHairAimPosition = true;
        _crossHairAimPosition = aimPosition;
        engine::Camera* camera = engine::Camera::Main();
        if (root && camera) {
            const glm::vec3 screen = camera->WorldToScreenPoint(aimPosition);
            root->SetPosition(glm::vec3(screen.x, screen.y, root->Position().z));
        }
    }
    if (root)
        if (auto* group = root->GetComponent<engine::CanvasGroup>()) group->SetAlpha(alpha);
}

Cover* GameWorld::GetPlayerCover(int coverIdx) const {
    if (coverIdx < 0 || coverIdx >= static_cast<int>(PlayerCovers.size())) return nullptr;
    const engine::Node* point = PlayerCovers[static_cast<size_t>(coverIdx)].Get();
    if (!point) return nullptr;
    auto it = PlayerCoversDict.find(point->InstanceId());
    return it == PlayerCoversDict.end() ? nullptr : it->second.Get();
}

void GameWorld::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "HitEnemyNumberPrefab", HitEnemyNumberPrefab);
}

void GameWorld::Awake() {
    Instance = this;
    EasyCameraShaker::CurrentShakeAngles = [this]() -> glm::vec3& { return CurrentShakeAngles; };
}

void GameWorld::Start() {
    GamePoolManager::Instance().Initial();
}

void GameWorld::OnDestroy() {
    GamePoolManager::Instance().Release();
    if (Instance == this) {
        Instance = nullptr;
        EasyCameraShaker::CurrentShakeAngles = nullptr;
    }
}

}  // namespace game
