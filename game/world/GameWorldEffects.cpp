// The battle world's effect shortcut and its camera lookup: what hits, effects and pickups call.

#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "game/core/GamePoolManager.h"
#include "game/world/GameWorld.h"

namespace game {

// Looks up the battle camera on first need and keeps it for later calls, and spawns pooled effects
// whose despawn is requested in the same call; either can return null, so callers must check.
engine::Camera* GameWorld::MainCamera() {
    if (!_mainCamera.Get()) {
        if (engine::Node* rig = CameraBase.Get()) {
            auto cameras = rig->GetComponentsInChildren<engine::Camera>(true);
            // With several cameras the first one wins; with none the field stays empty and the
            // next call searches again.
            if (!cameras.empty()) _mainCamera = cameras.front();
        }
    }
    return _mainCamera.Get();
}

engine::Node* GameWorld::SpawnEffect(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                                     float life) {
    if (prefabName.empty()) return nullptr;
    GamePoolManager& pools = GamePoolManager::Instance();
    // Reduces a path to its bare name, so "fx/Hit.prefab" becomes "Hit"; if the pools don't know
    // that name, the full string is used instead.
    const std::string name = std::filesystem::path(prefabName).stem().string();
    engine::Node* instance = pools.IsPrefabExists(name) ? pools.Spawn(name, position, rotation, true)
                                                        : pools.Spawn(prefabName, position, rotation, true);
    if (!instance) return nullptr;
    pools.Despawn(instance, life, true);
    return instance;
}

}  // namespace game
