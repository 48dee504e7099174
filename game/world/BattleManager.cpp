#include "game/world/BattleManager.h"

#include "engine/scene/Node.h"
#include "game/core/GamePoolManager.h"

namespace game {

engine::Node* BattleManager::GameFxSpawner(const std::shared_ptr<const engine::Template>& prefab,
                                           glm::vec3 position, glm::quat rotation, float life) {
    if (!prefab) return nullptr;
    engine::Node* instance = GamePoolManager::Instance().Spawn(prefab, position, rotation, true);
    if (instance && life > 0.0f) GameFxDespawner(instance, life);
    return instance;
}

engine::Node* BattleManager::GameFxSpawner(const std::string& path, glm::vec3 position, glm::quat rotation,
                                           float life) {
    engine::Node* instance = GamePoolManager::Instance().Spawn(path, position, rotation, true);
    if (instance && life > 0.0f) GameFxDespawner(instance, life);
    return instance;
}

void BattleManager::GameFxDespawner(engine::Node* instance, float delay) {
    if (!instance) return;
    GamePoolManager::Instance().Despawn(instance, delay, true);
}

}  // namespace game
