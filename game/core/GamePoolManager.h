#pragma once

#include <memory>
#include <string>

#include "engine/scene/Handle.h"
#include "game/core/SpawnPool.h"

namespace game {

/// The game's entry to pooling: one spawn pool, "GameEntities", made when the battle world starts and
/// destroyed with it, and a holder node "CacheDespawnObjects" that despawned instances wait under.
class GamePoolManager {
public:
    static GamePoolManager& Instance();

    std::string poolName = "GameEntities";

    /// Makes the pool and the holder (releasing first when started).
    void Initial();
    /// Destroys the pool and the holder.
    void Release();
    bool IsStarted() const { return isStarted_; }

    engine::Node* Spawn(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                        bool autoActive = true);
    engine::Node* Spawn(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position,
                        glm::quat rotation, bool autoActive = true);
    /// Despawns an instance the pool spawned after seconds of game time (now for seconds <= 0), under the
    /// holder when useParent is set; other instances, and null, are left alone.
    void Despawn(engine::Node* instance, float seconds = 0.0f, bool useParent = true);

    bool IsPrefabExists(const std::string& prefabName) const;
    bool IsSpawned(const engine::Node* instance) const;
    /// Destroys the despawned instances of every template.
    void RecyleDespawnedObjects();
    /// Registers a template pool preloading limit instances; maxLimit > 0 caps them, recycling the oldest.
    void CreatePrefabPool(const std::shared_ptr<const engine::Template>& prefab, int limit, int maxLimit);

    SpawnPool* entityPool() const { return entityPool_.Get(); }
    void setEntityPool(SpawnPool* pool) { entityPool_ = pool; }
    engine::Node* despawnObjects() const { return despawnObjects_.Get(); }

private:
    engine::Handle<SpawnPool> entityPool_;
    engine::Handle<engine::Node> despawnObjects_;
    bool isStarted_ = false;
};

}  // namespace game
