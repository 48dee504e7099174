#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <list>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/template/Template.h"

namespace game {

class SpawnPool;

/// Instances by instance id in the order they were added, oldest first. Entries live in a pool of
/// recycled blocks, so a warm map adds and removes without touching the heap.
class InstanceList {
public:
    explicit InstanceList(std::pmr::memory_resource* memory) : order_(memory), index_(memory) {}
    void Add(engine::Node* instance);
    bool Remove(int id);
    bool Contains(int id) const { return index_.contains(id); }
    size_t Size() const { return order_.size(); }
    bool Empty() const { return order_.empty(); }
    /// The oldest entry (its node may be gone); Empty() must be false.
    const engine::Handle<engine::Node>& Oldest() const { return order_.front().second; }
    int OldestId() const { return order_.front().first; }
    void PopOldest();
    void Clear();
    /// Every entry, oldest first.
    const std::pmr::list<std::pair<int, engine::Handle<engine::Node>>>& Entries() const { return order_; }

private:
    std::pmr::list<std::pair<int, engine::Handle<engine::Node>>> order_;
    std::pmr::unordered_map<int, std::pmr::list<std::pair<int, engine::Handle<engine::Node>>>::iterator>
        index_;
};

/// The instances of one object template inside a spawn pool: spawned ones in use, despawned ones inactive
/// and waiting to be handed out again, oldest first.
class PrefabPool {
public:
    explicit PrefabPool(std::shared_ptr<const engine::Template> prefab);

    std::shared_ptr<const engine::Template> prefab;
    SpawnPool* spawnPool = nullptr;
    int preloadAmount = 1;
    int defaultLayer = 0;
    bool limitInstances = false;
    int limitAmount = 100;
    bool limitFIFO = false;
    /// Idle seconds after which the despawned instances are destroyed.
    float ExpiredTime = 30.0f;
    /// Game time of the last spawn or despawn of this template.
    float lastSpawnTime = 0.0f;

    const std::string& Name() const { return prefab->Name(); }
    size_t SpawnedCount() const { return spawned_.Size(); }
    size_t DespawnedCount() const { return despawned_.Size(); }
    size_t TotalCount() const { return spawned_.Size() + despawned_.Size(); }
    bool IsSpawned(int id) const { return spawned_.Contains(id); }
    bool IsDespawned(int id) const { return despawned_.Contains(id); }

private:
    friend class SpawnPool;
    void Preload();
    engine::Node* TakeInstance(glm::vec3 position, glm::quat rotation, bool autoActive);
    engine::Node* NewInstance(glm::vec3 position, glm::quat rotation, bool atGroup);
    /// Moves a spawned instance to the despawned ones; false when it was not spawned here.
    bool DespawnInstance(engine::Node* instance, bool sendMessages);
    void DestroyDespawned();
    void DestroyAll();

    std::pmr::unsynchronized_pool_resource memory_;
    InstanceList spawned_{&memory_};
    InstanceList despawned_{&memory_};
    bool preloaded_ = false;
};

/// A pending despawn after some game time.
struct DespawnItem {
    engine::Handle<engine::Node> Instance;
    float Seconds = 0.0f;
    bool UseParent = false;
    engine::Handle<engine::Node> Parent;

    std::string ToString() const;
};

/// A pool of object instances on a node of its own, registered in PoolManager::Pools under its name. It
/// owns every instance it spawned, sends "OnSpawned", "OnDespawning" and "OnDespawned" (carrying the
/// pool) to an instance and its children, counts down timed despawns each frame after the updates, and
/// destroys the despawned instances of a template idle for its expiry time.
class SpawnPool : public engine::ComponentOf<SpawnPool> {
public:
    SpawnPool();
    SpawnPool(const SpawnPool& other);

    std::string poolName;
    bool matchPoolScale = false;
    bool matchPoolLayer = false;
    bool dontReparent = false;
    bool _dontDestroyOnLoad = false;
    engine::Handle<engine::Node> group;

    /// Spawns an instance of the template registered under the name, else of the template at that resource
    /// path; null when there is none or the template's cap is reached.
    engine::Node* Spawn(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                        bool autoActive = true);
    engine::Node* Spawn(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position,
                        glm::quat rotation, bool autoActive = true);

    /// Despawns the instance now.
    void Despawn(engine::Node* instance);
    /// Despawns the instance under the parent after seconds of game time (now for seconds <= 0); a second
    /// call for a pending instance can only bring its despawn closer.
    void Despawn(engine::Node* instance, float seconds, engine::Node* parent);
    /// Despawns the instance after seconds of game time (now for seconds <= 0), where it is.
    void Despawn(engine::Node* instance, float seconds);

    /// Registers a template pool under its template's name and preloads it; returns it (null without a
    /// template).
    PrefabPool* CreatePrefabPool(std::unique_ptr<PrefabPool> pool);
    /// Destroys the despawned instances of every template.
    void RecycleDespawned();

    bool IsSpawned(const engine::Node* instance) const;
    bool HasPrefab(const std::string& name) const { return prefabs_.contains(name); }
    PrefabPool* GetPrefabPool(const std::string& name) const;
    size_t PendingDespawnCount() const { return despawnItems_.size(); }

    /// Template pools configured before the pool wakes (a pool placed in a scene); the game's pool has none.
    std::vector<std::unique_ptr<PrefabPool>> _perPrefabPoolOptions;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend class PrefabPool;
    friend class SpawnPoolsDict;
    void DespawnNow(engine::Node* instance);
    engine::Node* Group() const;

    std::pmr::unsynchronized_pool_resource memory_;
    std::unordered_map<std::string, std::shared_ptr<const engine::Template>> prefabs_;
    std::unordered_map<std::string, std::unique_ptr<PrefabPool>> prefabPools_;
    std::vector<std::unique_ptr<PrefabPool>> unnamedPools_;
    std::pmr::unordered_map<int, PrefabPool*> spawnedInfos_{&memory_};
    std::pmr::unordered_map<int, DespawnItem> despawnItems_{&memory_};
    std::vector<int> cleanupItems_;
    bool registered_ = false;
};

/// The registry of spawn pools by name.
class SpawnPoolsDict {
public:
    /// Makes a node named name + "Pool" with a spawn pool, which registers itself as it wakes.
    SpawnPool* Create(const std::string& name);
    /// Destroys the pool's node and forgets the name; false (with an error line) for an unknown name.
    bool Destroy(const std::string& name);
    bool ContainsKey(const std::string& name) const;
    SpawnPool* Get(const std::string& name) const;

private:
    friend class SpawnPool;
    /// False when the name is taken by a live pool.
    bool Add(const std::string& name, SpawnPool* pool);
    void Remove(const std::string& name, const SpawnPool* pool);

    std::unordered_map<std::string, engine::Handle<SpawnPool>> pools_;
};

class PoolManager {
public:
    static inline SpawnPoolsDict Pools;
};

}  // namespace game
