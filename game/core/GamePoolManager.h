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
    /// The one manager, made on first use and never destroyed.
    static GamePoolManager& Instance();

    /// The name the pool registers under.
    std::string poolName = "GameEntities";

    /// Makes the pool and the holder (releasing first when started).
    void Initial();
    /// Destroys the pool and the holder.
    void Release();
    /// True between Initial and Release.
    bool IsStarted() const { return isStarted_; }

    /// Spawns from the pool by template name or resource path (SpawnPool::Spawn); null before Initial.
    engine::Node* Spawn(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                        bool autoActive = true);
    /// Spawns an instance of the template from the pool; null before Initial.
    engine::Node* Spawn(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position,
                        glm::quat rotation, bool autoActive = true);
    /// Despawns an instance the pool spawned after seconds of game time (now for seconds <= 0), under the
    /// holder when useParent is set; other instances, and null, are left alone.
    void Despawn(engine::Node* instance, float seconds = 0.0f, bool useParent = true);

    /// True when the pool has a template under the name.
    bool IsPrefabExists(const std::string& prefabName) const;
    /// True when the pool spawned the instance and it was not despawned since.
    bool IsSpawned(const engine::Node* instance) const;
    /// Destroys the despawned instances of every template.
    void RecyleDespawnedObjects();
    /// Despawns now every instance whose timed despawn is still counting down.
    void DespawnPendingNow();
    /// Despawns now every instance still handed out, the timed ones included.
    void DespawnAllNow();
    /// Holds room in the pool for count more instances of the template alive at once, made now
    /// (SpawnPool::Reserve); nothing before Initial.
    void Reserve(const std::shared_ptr<const engine::Template>& prefab, int count);
    /// Gives back room held by Reserve.
    void Unreserve(const std::shared_ptr<const engine::Template>& prefab, int count);
    /// Registers a template pool preloading limit instances; maxLimit > 0 caps them, recycling the oldest.
    void CreatePrefabPool(const std::shared_ptr<const engine::Template>& prefab, int limit, int maxLimit);

    /// The pool, or null outside Initial and Release.
    SpawnPool* entityPool() const { return entityPool_.Get(); }
    /// Uses another spawn pool (it stays owned by its registry).
    void setEntityPool(SpawnPool* pool) { entityPool_ = pool; }
    /// The holder node despawned instances wait under, or null.
    engine::Node* despawnObjects() const { return despawnObjects_.Get(); }

private:
    engine::Handle<SpawnPool> entityPool_;
    engine::Handle<engine::Node> despawnObjects_;
    bool isStarted_ = false;
    /// Instances Reserve held room for since Initial (room kept in the holder's child list).
    int heldFor_ = 0;
};

}  // namespace game
