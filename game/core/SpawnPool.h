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
    /// An empty list whose entries come from the memory resource.
    explicit InstanceList(std::pmr::memory_resource* memory) : order_(memory), index_(memory) {}
    /// Appends the instance as the newest, under its instance id.
    void Add(engine::Node* instance);
    /// Takes out the entry of the id; false when there is none.
    bool Remove(int id);
    /// True when the id has an entry.
    bool Contains(int id) const { return index_.contains(id); }
    /// Number of entries.
    size_t Size() const { return order_.size(); }
    /// True when there is no entry.
    bool Empty() const { return order_.empty(); }
    /// The oldest entry (its node may be gone); Empty() must be false.
    const engine::Handle<engine::Node>& Oldest() const { return order_.front().second; }
    /// The instance id of the oldest entry, kept when its node is gone; Empty() must be false.
    int OldestId() const { return order_.front().first; }
    /// Takes out the oldest entry; Empty() must be false.
    void PopOldest();
    /// Forgets every entry (the nodes are left alone).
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
    /// A pool of the template's instances; its layer becomes the layer despawned instances go back to.
    explicit PrefabPool(std::shared_ptr<const engine::Template> prefab);

    /// The template the instances are made from.
    std::shared_ptr<const engine::Template> prefab;
    /// The spawn pool this one belongs to (set when it is registered there).
    SpawnPool* spawnPool = nullptr;
    /// Instances made, and despawned at once, when the pool is registered.
    int preloadAmount = 1;
    /// Layer an instance is put back on when it is despawned.
    int defaultLayer = 0;
    /// Caps the instances, spawned and despawned together, at limitAmount.
    bool limitInstances = false;
    /// The cap of limitInstances.
    int limitAmount = 100;
    /// At the cap, a spawn despawns the oldest spawned instance instead of failing.
    bool limitFIFO = false;
    /// Idle seconds after which the despawned instances are destroyed.
    float ExpiredTime = 30.0f;
    /// Game time of the last spawn or despawn of this template.
    float lastSpawnTime = 0.0f;

    /// The template's name, the pool's key in its spawn pool.
    const std::string& Name() const { return prefab->Name(); }
    /// Instances handed out and not given back.
    size_t SpawnedCount() const { return spawned_.Size(); }
    /// Inactive instances waiting to be handed out again.
    size_t DespawnedCount() const { return despawned_.Size(); }
    /// Every instance the pool owns.
    size_t TotalCount() const { return spawned_.Size() + despawned_.Size(); }
    /// True when the instance id is handed out from this pool.
    bool IsSpawned(int id) const { return spawned_.Contains(id); }
    /// True when the instance id waits in this pool.
    bool IsDespawned(int id) const { return despawned_.Contains(id); }
    /// Instances its users hold room for (SpawnPool::Reserve): made up front and kept past the expiry.
    int ReservedCount() const { return reserved_; }

private:
    friend class SpawnPool;
    void Preload();
    engine::Node* TakeInstance(glm::vec3 position, glm::quat rotation, bool autoActive);
    engine::Node* NewInstance(glm::vec3 position, glm::quat rotation, bool atGroup);
    /// Moves a spawned instance to the despawned ones; false when it was not spawned here.
    bool DespawnInstance(engine::Node* instance, bool sendMessages);
    void DestroyDespawned();
    /// Destroys the despawned instances beyond the reserved ones, oldest first.
    void DestroyUnreserved();
    void DestroyAll();

    std::pmr::unsynchronized_pool_resource memory_;
    InstanceList spawned_{&memory_};
    InstanceList despawned_{&memory_};
    bool preloaded_ = false;
    int reserved_ = 0;
};

/// A pending despawn after some game time.
struct DespawnItem {
    /// The instance to despawn.
    engine::Handle<engine::Node> Instance;
    /// Game seconds left.
    float Seconds = 0.0f;
    /// Moves the instance under Parent before it is despawned.
    bool UseParent = false;
    /// Where the instance goes when UseParent is set.
    engine::Handle<engine::Node> Parent;

    /// The instance's name (or "null") and the seconds left, for warnings.
    std::string ToString() const;
};

/// A pool of object instances on a node of its own, registered in PoolManager::Pools under its name. It
/// owns every instance it spawned, sends "OnSpawned", "OnDespawning" and "OnDespawned" (carrying the
/// pool) to an instance and its children, counts down timed despawns each frame after the updates, and
/// destroys the despawned instances of a template idle for its expiry time.
class SpawnPool : public engine::ComponentOf<SpawnPool> {
public:
    /// An empty pool; it takes its name and registers itself when it wakes.
    SpawnPool();
    /// Copies the configuration only: instances, templates and pending despawns stay with the original.
    SpawnPool(const SpawnPool& other);

    /// The name it registers under; empty takes the node's name without "Pool" and "(Clone)".
    std::string poolName;
    /// New instances get a local scale of 1 under the pool.
    bool matchPoolScale = false;
    /// New instances and their children take the pool node's layer.
    bool matchPoolLayer = false;
    /// Instances stay where they are made instead of going under the pool's group.
    bool dontReparent = false;
    /// The pool's node is kept across scene loads.
    bool _dontDestroyOnLoad = false;
    /// The parent of the instances: the pool's own node once it wakes.
    engine::Handle<engine::Node> group;

    /// Spawns an instance of the template registered under the name, else of the template at that resource
    /// path; null when there is none or the template's cap is reached.
    engine::Node* Spawn(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                        bool autoActive = true);
    /// Spawns an instance of the template, pooling it on first use (another template under a taken name
    /// is pooled apart); a reused instance is activated when autoActive. Null when the cap is reached.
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
    /// Holds room for count more instances of the template alive at once (pooling it on first use, as a
    /// spawn does): the pool makes what it lacks now, so spawns up to the reserved figure take from the
    /// pool instead of making instances mid-battle, and the expiry keeps them. Returns the template's
    /// pool (null without a template).
    PrefabPool* Reserve(const std::shared_ptr<const engine::Template>& prefab, int count);
    /// Gives back room held by Reserve; the instances stay pooled for the next user.
    void Unreserve(const std::shared_ptr<const engine::Template>& prefab, int count);
    /// Destroys the despawned instances of every template.
    void RecycleDespawned();
    /// Carries out every timed despawn still counting down now (under its parent when it has one).
    void DespawnPendingNow();
    /// Every instance still handed out goes back at once (the timed ones first, to their parents): the
    /// end of what the pool served, such as a battle left with bodies, numbers and effects still out.
    void DespawnAllNow();

    /// True when the instance was spawned by this pool and not despawned since.
    bool IsSpawned(const engine::Node* instance) const;
    /// True when a template is registered under the name.
    bool HasPrefab(const std::string& name) const { return prefabs_.contains(name); }
    /// The template pool registered under the name, or null.
    PrefabPool* GetPrefabPool(const std::string& name) const;
    /// Number of timed despawns still counting down.
    size_t PendingDespawnCount() const { return despawnItems_.size(); }

    /// Template pools configured before the pool wakes (a pool placed in a scene); the game's pool has none.
    std::vector<std::unique_ptr<PrefabPool>> _perPrefabPoolOptions;

    /// Takes its name, registers the configured template pools and then itself in PoolManager::Pools (a
    /// taken name is an error line and the pool stays unregistered).
    void Awake() override;
    /// Counts down the timed despawns and despawns those due, then destroys the despawned instances of
    /// the templates idle past their expiry time (all but the reserved ones).
    void LateUpdate() override;
    /// Leaves the registry and destroys every instance it owns, spawned or not.
    void OnDestroy() override;

private:
    friend class PrefabPool;
    friend class SpawnPoolsDict;
    void DespawnNow(engine::Node* instance);
    engine::Node* Group() const;
    /// The pool of exactly this template (registered or pooled apart), or null.
    PrefabPool* poolOf(const std::shared_ptr<const engine::Template>& prefab) const;

    std::pmr::unsynchronized_pool_resource memory_;
    std::unordered_map<std::string, std::shared_ptr<const engine::Template>> prefabs_;
    std::unordered_map<std::string, std::unique_ptr<PrefabPool>> prefabPools_;
    std::vector<std::unique_ptr<PrefabPool>> unnamedPools_;
    std::pmr::unordered_map<int, PrefabPool*> spawnedInfos_{&memory_};
    std::pmr::unordered_map<int, DespawnItem> despawnItems_{&memory_};
    std::vector<int> cleanupItems_;
    bool registered_ = false;
    /// Instances held by Reserve, all templates together.
    int reservedTotal_ = 0;
};

/// The registry of spawn pools by name.
class SpawnPoolsDict {
public:
    /// Makes a node named name + "Pool" with a spawn pool, which registers itself as it wakes.
    SpawnPool* Create(const std::string& name);
    /// Destroys the pool's node and forgets the name; false (with an error line) for an unknown name.
    bool Destroy(const std::string& name);
    /// True when a live pool is registered under the name.
    bool ContainsKey(const std::string& name) const;
    /// The pool registered under the name, or null.
    SpawnPool* Get(const std::string& name) const;

private:
    friend class SpawnPool;
    /// False when the name is taken by a live pool.
    bool Add(const std::string& name, SpawnPool* pool);
    void Remove(const std::string& name, const SpawnPool* pool);

    std::unordered_map<std::string, engine::Handle<SpawnPool>> pools_;
};

/// Where the spawn pools are found by name.
class PoolManager {
public:
    /// Every registered pool.
    static inline SpawnPoolsDict Pools;
};

}  // namespace game
