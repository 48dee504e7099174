/*
 * Fronts a named spawn pool and a holder node that despawned instances can be parked under.
 * Initial creates both and Release drops both; in between, the other calls fetch the pool from its
 * handle and forward to it. They check the handle first, so without a pool spawns return null,
 * queries return false and the rest do nothing.
 */
#include "game/core/GamePoolManager.h"

#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

namespace game {

GamePoolManager& GamePoolManager::Instance() {
    static GamePoolManager instance;
    return instance;
}

void GamePoolManager::Initial() {
    // A repeated Initial tears down the earlier pool first, so that its name is free again for
    // Create.
    if (isStarted_) Release();
    entityPool_ = PoolManager::Pools.Create(poolName);
    despawnObjects_ = engine::Node::Create("CacheDespawnObjects");
    heldFor_ = 0;
    isStarted_ = true;
}

void GamePoolManager::Release() {
    // Goes by name, not by handle: poolName must stay the same while started, and a pool set
    // through setEntityPool under another name is let go but not destroyed.
    if (PoolManager::Pools.ContainsKey(poolName)) PoolManager::Pools.Destroy(poolName);
    if (engine::Node* holder = despawnObjects_.Get()) engine::Object::Destroy(holder);
    despawnObjects_ = nullptr;
    entityPool_ = nullptr;
    isStarted_ = false;
}

engine::Node* GamePoolManager::Spawn(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                                     bool autoActive) {
    SpawnPool* pool = entityPool_.Get();
    return pool ? pool->Spawn(prefabName, position, rotation, autoActive) : nullptr;
}

engine::Node* GamePoolManager::Spawn(const std::shared_ptr<const engine::Template>& prefab,
                                     glm::vec3 position, glm::quat rotation, bool autoActive) {
    SpawnPool* pool = entityPool_.Get();
    return pool ? pool->Spawn(prefab, position, rotation, autoActive) : nullptr;
}

void GamePoolManager::Despawn(engine::Node* instance, float seconds, bool useParent) {
    SpawnPool* pool = entityPool_.Get();
    // An instance that was already despawned no longer counts as spawned, so repeating the call
    // has no effect.
    if (!instance || !pool || !pool->IsSpawned(instance)) return;
    if (useParent)
        pool->Despawn(instance, seconds, despawnObjects_.Get());
    else
        pool->Despawn(instance, seconds);
}

void GamePoolManager::DespawnPendingNow() {
    if (SpawnPool* pool = entityPool_.Get()) pool->DespawnPendingNow();
}

void GamePoolManager::DespawnAllNow() {
    if (SpawnPool* pool = entityPool_.Get()) pool->DespawnAllNow();
}

bool GamePoolManager::IsPrefabExists(const std::string& prefabName) const {
    SpawnPool* pool = entityPool_.Get();
    return pool && pool->HasPrefab(prefabName);
}

bool GamePoolManager::IsSpawned(const engine::Node* instance) const {
    SpawnPool* pool = entityPool_.Get();
    return pool && pool->IsSpawned(instance);
}

void GamePoolManager::RecyleDespawnedObjects() {
    if (SpawnPool* pool = entityPool_.Get()) pool->RecycleDespawned();
}

void GamePoolManager::Reserve(const std::shared_ptr<const engine::Template>& prefab, int count) {
    SpawnPool* pool = entityPool_.Get();
    // A negative count would lower heldFor_ below, so it is refused along with zero.
    if (!pool || !prefab || count <= 0) return;
    pool->Reserve(prefab, count);
    // Every instance held for may wait under the holder at once: its child list makes room for them now
    // rather than growing in a battle frame.
    heldFor_ += count;
    // Counts add up over calls: after reserving 5 and then 3, a holder with 2 children makes room
    // for 10.
    if (engine::Node* holder = despawnObjects_.Get())
        holder->ReserveChildren(holder->ChildCount() + heldFor_);
}

void GamePoolManager::Unreserve(const std::shared_ptr<const engine::Template>& prefab, int count) {
    SpawnPool* pool = entityPool_.Get();
    if (!pool || !prefab || count <= 0) return;
    pool->Unreserve(prefab, count);
}

void GamePoolManager::CreatePrefabPool(const std::shared_ptr<const engine::Template>& prefab, int limit,
                                       int maxLimit) {
    SpawnPool* pool = entityPool_.Get();
    if (!pool || !prefab) return;
    // Here limit is the preload amount, not the cap: 5 and 20 preload 5 instances and cap them at
    // 20, while 5 and 0 leave the PrefabPool's own limit settings untouched.
    auto prefabPool = std::make_unique<PrefabPool>(prefab);
    prefabPool->preloadAmount = limit;
    if (maxLimit > 0) {
        prefabPool->limitAmount = maxLimit;
        prefabPool->limitInstances = true;
        prefabPool->limitFIFO = true;
    }
    pool->CreatePrefabPool(std::move(prefabPool));
}

}  // namespace game
