#include "game/world/GameWorld.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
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
