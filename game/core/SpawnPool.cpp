/*
 * Reuses scene nodes instead of making and destroying them: each template has a pool with a
 * spawned and a despawned list, and the spawn pool routes requests to the right one. A spawn finds
 * or creates the template's pool, takes the longest-waiting despawned instance or makes a new one,
 * and records its id in spawnedInfos_; a despawn moves it back and drops the record. Timed
 * despawns wait in despawnItems_ until LateUpdate, which also trims idle templates. Awake has to
 * run before the pool can be found by name in PoolManager::Pools, and OnDestroy undoes the
 * registration and destroys the instances.
 */
#include "game/core/SpawnPool.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"

namespace game {

namespace {

void SetLayerRecursively(engine::Node& node, int layer) {
    node.SetLayer(layer);
    for (int i = 0; i < node.ChildCount(); ++i) SetLayerRecursively(*node.GetChild(i), layer);
}

// Compares exactly, with glm's w-first constructor: (-1, 0, 0, 0) describes the same rotation but
// does not count as identity here.
bool IsIdentity(const glm::quat& rotation) {
    return rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// The search restarts at the front after each cut, so a part formed by joining the remains goes
// too: "PoPoolol" becomes "Pool" and then empty. The part must not be empty, since an empty one is
// found at 0 forever.
void EraseAll(std::string& text, std::string_view part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
}

}  // namespace

// ---- InstanceList

void InstanceList::Add(engine::Node* instance) {
    const int id = instance->InstanceId();
    order_.emplace_back(id, engine::Handle<engine::Node>(instance));
    // The index keeps a list iterator, which stays valid while other entries come and go, so
    // Remove needs no walk. The id must not be listed already: the index would point at the newer
    // entry and Remove could not reach the older one.
    index_[id] = std::prev(order_.end());
}

bool InstanceList::Remove(int id) {
    auto found = index_.find(id);
    if (found == index_.end()) return false;
    // The list entry goes first, because the iterator to it is read from the index entry erased
    // next.
    order_.erase(found->second);
    index_.erase(found);
    return true;
}

void InstanceList::PopOldest() {
    // The id is read from the front entry, so the index has to be updated before the entry is
    // popped.
    index_.erase(order_.front().first);
    order_.pop_front();
}

void InstanceList::Clear() {
    order_.clear();
    index_.clear();
}

// ---- PrefabPool

PrefabPool::PrefabPool(std::shared_ptr<const engine::Template> prefabTemplate)
    : prefab(std::move(prefabTemplate)) {
    // A null template is accepted here and leaves defaultLayer at 0; Awake and CreatePrefabPool
    // turn such a pool away.
    if (prefab) defaultLayer = prefab->Prototype().Layer();
}

void PrefabPool::Preload() {
    if (preloaded_) return;
    preloaded_ = true;
    if (limitInstances && preloadAmount > limitAmount) {
        engine::Log::Warning(
            "SpawnPool {0} ({1}): You turned ON 'Limit Instances' and entered a 'Limit Amount' greater than "
            "the "
            "'Preload Amount'! Setting preload amount to limit amount.",
            spawnPool->poolName, Name());
        // With limitAmount 5, a preloadAmount of 8 becomes 5. Without this, NewInstance would
        // return null for the last three rounds.
        preloadAmount = limitAmount;
    }
    for (int i = 0; i < preloadAmount; ++i) {
        engine::Node* instance = NewInstance(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), true);
        // NewInstance files the instance as spawned, so it is despawned at once to make it
        // available. No messages are sent, as nobody has used it yet.
        if (instance) DespawnInstance(instance, false);
    }
}

engine::Node* PrefabPool::NewInstance(glm::vec3 position, glm::quat rotation, bool atGroup) {
    // The cap counts both lists: with limitAmount 10, 7 spawned and 3 despawned already refuse a
    // new instance.
    if (limitInstances && static_cast<int>(TotalCount()) >= limitAmount) return nullptr;
    engine::Node* group = spawnPool->Group();
    // A position of exactly zero stands for "at the group", and so does an identity rotation
    // below. A caller cannot ask for the world origin itself unless the group is there.
    if (atGroup || position == glm::vec3(0.0f)) position = group->Position();
    if (atGroup || IsIdentity(rotation)) rotation = group->Rotation();
    engine::Node* instance = prefab->Instantiate(position, rotation);
    // The instance is not in a list yet, hence the + 1: the first one of "Orc" is "Orc001". The
    // number follows the current count, so it can come round again after instances were destroyed;
    // identity rests on InstanceId().
    instance->SetName(fmt::format("{}{:03d}", instance->Name(), TotalCount() + 1));
    if (!spawnPool->dontReparent) instance->SetParent(group);
    // Set after the parenting, so that the local scale of 1 is relative to the final parent.
    if (spawnPool->matchPoolScale) instance->SetLocalScale(glm::vec3(1.0f));
    if (spawnPool->matchPoolLayer) SetLayerRecursively(*instance, spawnPool->GetNode()->Layer());
    spawned_.Add(instance);
    lastSpawnTime = engine::Time::GameTime();
    return instance;
}

// Hands out an instance, reusing the oldest despawned one before making another. Returns null only
// when NewInstance refuses at the cap. The caller, SpawnPool::Spawn, still has to record the id in
// spawnedInfos_ and send "OnSpawned".
engine::Node* PrefabPool::TakeInstance(glm::vec3 position, glm::quat rotation, bool autoActive) {
    // With limitAmount 3 and 3 spawned, the oldest is despawned in full, messages included, and so
    // lands in despawned_, where the code below finds an instance to reuse.
    if (limitInstances && limitFIFO && static_cast<int>(spawned_.Size()) >= limitAmount) {
        const int oldestId = spawned_.OldestId();
        if (engine::Node* oldest = spawned_.Oldest().Get()) {
            spawnPool->DespawnNow(oldest);
        } else {
            // The node was destroyed elsewhere, so there is nothing to despawn. Dropping its entry
            // lowers TotalCount() and makes room for a new instance; the id read beforehand clears
            // the spawn pool's record as well.
            spawned_.PopOldest();
            spawnPool->spawnedInfos_.erase(oldestId);
        }
    }
    engine::Node* instance = nullptr;
    if (despawned_.Empty()) {
        instance = NewInstance(position, rotation, false);
    } else {
        instance = despawned_.Oldest().Get();
        // Popped whether or not the node still exists: a dead entry must not be met again, nor
        // count against the cap when NewInstance replaces it.
        despawned_.PopOldest();
        if (!instance) {
            engine::Log::Warning("Make sure you didn't delete a despawned instance directly. " + Name());
            instance = NewInstance(position, rotation, false);
        } else {
            spawned_.Add(instance);
            // Placed before it is activated, so it does not become active at the spot where it was
            // last used.
            instance->SetPositionAndRotation(position, rotation);
            if (autoActive) instance->SetActive(true);
        }
    }
    lastSpawnTime = engine::Time::GameTime();
    return instance;
}

bool PrefabPool::DespawnInstance(engine::Node* instance, bool sendMessages) {
    // Removal doubles as the ownership test: an instance that is not spawned here is refused
    // before any message or state change.
    if (!spawned_.Remove(instance->InstanceId())) return false;
    // Both messages go out before SetActive(false) below. At "OnDespawning" the instance is in
    // neither list; at "OnDespawned" it already waits in despawned_.
    if (sendMessages) instance->BroadcastMessage("OnDespawning", spawnPool);
    despawned_.Add(instance);
    if (sendMessages) instance->BroadcastMessage("OnDespawned", spawnPool);
    instance->SetLayer(defaultLayer);
    instance->SetActive(false);
    lastSpawnTime = engine::Time::GameTime();
    return true;
}

void PrefabPool::DestroyDespawned() {
    for (const auto& [id, handle] : despawned_.Entries())
        if (engine::Node* node = handle.Get()) engine::Object::Destroy(node);
    despawned_.Clear();
}

void PrefabPool::DestroyUnreserved() {
    // Spawned instances count towards the reserve. With 2 spawned, 3 despawned and reserved_ 4,
    // one is destroyed and the total stops at 4. Spawned ones are left alone even when they exceed
    // the reserve.
    while (!despawned_.Empty() && static_cast<int>(TotalCount()) > reserved_) {
        if (engine::Node* node = despawned_.Oldest().Get()) engine::Object::Destroy(node);
        despawned_.PopOldest();
    }
}

void PrefabPool::DestroyAll() {
    DestroyDespawned();
    for (const auto& [id, handle] : spawned_.Entries())
        if (engine::Node* node = handle.Get()) engine::Object::Destroy(node);
    spawned_.Clear();
    // Name() reads through prefab, so the pool must not be used after this; OnDestroy drops the
    // pools right afterwards.
    prefab.reset();
}

// ---- DespawnItem

std::string DespawnItem::ToString() const {
    const engine::Node* instance = Instance.Get();
    return fmt::format("{} after {} s", instance ? instance->Name() : std::string("null"), Seconds);
}

// ---- SpawnPool

SpawnPool::SpawnPool() = default;

// A copy takes the configuration only: instances, templates and pending despawns stay with the original.
SpawnPool::SpawnPool(const SpawnPool& other)
    : ComponentOf(other),
      poolName(other.poolName),
      matchPoolScale(other.matchPoolScale),
      matchPoolLayer(other.matchPoolLayer),
      dontReparent(other.dontReparent),
      _dontDestroyOnLoad(other._dontDestroyOnLoad) {}

// Falls back to the pool's own node while group is unset, before Awake, or when the group node is
// gone.
engine::Node* SpawnPool::Group() const {
    engine::Node* node = group.Get();
    return node ? node : GetNode();
}

void SpawnPool::Awake() {
    if (_dontDestroyOnLoad) engine::Object::DontDestroyOnLoad(GetNode());
    group = GetNode();
    if (poolName.empty()) {
        // "EnemyPool(Clone)" becomes "Enemy(Clone)" and then "Enemy". SpawnPoolsDict::Create
        // relies on this: it appends "Pool" to the name, and the cut here restores the key.
        poolName = GetNode()->Name();
        EraseAll(poolName, "Pool");
        EraseAll(poolName, "(Clone)");
    }
    for (auto& options : _perPrefabPoolOptions) {
        if (!options->prefab) {
            engine::Log::Warning(
                "Initialization Warning: Pool '{0}' contains a PrefabPool with no prefab reference. "
                "Skipping.",
                poolName);
            continue;
        }
        CreatePrefabPool(std::move(options));
    }
    _perPrefabPoolOptions.clear();
    if (PoolManager::Pools.ContainsKey(poolName)) {
        engine::Log::Error(
            "A pool with the name '{0}' already exists. This should only happen if a SpawnPool with this "
            "name is "
            "added to a scene twice.",
            poolName);
        // registered_ stays false, so OnDestroy leaves the other pool's registry entry alone. The
        // template pools made above still work through a direct pointer.
        return;
    }
    registered_ = PoolManager::Pools.Add(poolName, this);
}

PrefabPool* SpawnPool::CreatePrefabPool(std::unique_ptr<PrefabPool> pool) {
    if (!pool || !pool->prefab) return nullptr;
    // Must be set before Preload, since NewInstance reads the group and the matching options
    // through it.
    pool->spawnPool = this;
    // Taken before the unique_ptr is moved. The object stays where it is on the heap, which is
    // also why spawnedInfos_ can hold raw pointers while the owning containers grow.
    PrefabPool* target = pool.get();
    const std::string name = pool->Name();
    if (!prefabPools_.contains(name)) {
        prefabs_[name] = pool->prefab;
        prefabPools_.emplace(name, std::move(pool));
    } else {
        // Another template under a taken name: it is pooled apart, unregistered, so its instances stay owned.
        unnamedPools_.push_back(std::move(pool));
    }
    target->Preload();
    return target;
}

PrefabPool* SpawnPool::poolOf(const std::shared_ptr<const engine::Template>& prefab) const {
    // The name alone is not enough: templates are told apart by pointer, and a namesake lives in
    // unnamedPools_.
    if (PrefabPool* pool = GetPrefabPool(prefab->Name()); pool && pool->prefab == prefab) return pool;
    for (const auto& pool : unnamedPools_)
        if (pool->prefab == prefab) return pool.get();
    return nullptr;
}

PrefabPool* SpawnPool::GetPrefabPool(const std::string& name) const {
    auto found = prefabPools_.find(name);
    return found == prefabPools_.end() ? nullptr : found->second.get();
}

engine::Node* SpawnPool::Spawn(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                               bool autoActive) {
    // A registered template name wins over the library. The map is keyed by template name, so a
    // path that differs from it goes through Load on each call.
    if (auto found = prefabs_.find(prefabName); found != prefabs_.end())
        return Spawn(found->second, position, rotation, autoActive);
    auto prefab = engine::TemplateLibrary::Load(prefabName);
    if (!prefab) return nullptr;
    return Spawn(prefab, position, rotation, autoActive);
}

engine::Node* SpawnPool::Spawn(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position,
                               glm::quat rotation, bool autoActive) {
    if (!prefab) return nullptr;
    PrefabPool* pool = poolOf(prefab);
    engine::Node* instance = nullptr;
    if (!pool) {
        pool = CreatePrefabPool(std::make_unique<PrefabPool>(prefab));
        instance = pool->TakeInstance(position, rotation, autoActive);
        if (!instance) return nullptr;
        instance->SetParent(Group());
    } else {
        instance = pool->TakeInstance(position, rotation, autoActive);
        if (!instance) return nullptr;
        if (!dontReparent && instance->Parent() != Group()) instance->SetParent(Group());
    }
    // Recorded before the message, so a handler of "OnSpawned" already sees IsSpawned() true and
    // can despawn the instance.
    spawnedInfos_[instance->InstanceId()] = pool;
    instance->BroadcastMessage("OnSpawned", this);
    return instance;
}

bool SpawnPool::IsSpawned(const engine::Node* instance) const {
    return instance && spawnedInfos_.contains(instance->InstanceId());
}

void SpawnPool::Despawn(engine::Node* instance) {
    if (instance) DespawnNow(instance);
}

void SpawnPool::DespawnNow(engine::Node* instance) {
    const int id = instance->InstanceId();
    // An immediate despawn settles any pending timed one: left in the table it would count down while the
    // instance waits and despawn it again after it was handed out anew.
    if (despawnItems_.erase(id) > 0) std::erase(cleanupItems_, id);
    auto info = spawnedInfos_.find(id);
    PrefabPool* pool = info != spawnedInfos_.end() ? info->second : nullptr;
    if (!pool) {
        for (const auto& [name, candidate] : prefabPools_)
            if (candidate->IsDespawned(id)) pool = candidate.get();
    }
    if (pool && pool->DespawnInstance(instance, true)) {
        // Dropped only after DespawnInstance has sent its messages, so IsSpawned() still answers
        // true while the handlers run.
        spawnedInfos_.erase(id);
    } else if (pool && pool->IsDespawned(id)) {
        engine::Log::Error(
            "SpawnPool {0}: {1} has already been despawned. You cannot despawn something more than once!",
            poolName, instance->Name());
    } else {
        engine::Log::Error("SpawnPool {0}: {1} not found in SpawnPool", poolName, instance->Name());
    }
}

void SpawnPool::Despawn(engine::Node* instance, float seconds, engine::Node* parent) {
    if (!instance) return;
    const int id = instance->InstanceId();
    if (auto found = despawnItems_.find(id); found != despawnItems_.end()) {
        if (seconds <= 0.0f) {
            // Parented before the despawn, so the instance waits under that parent. Spawn moves it
            // back to the group on reuse unless dontReparent is set.
            if (parent) instance->SetParent(parent);
            DespawnNow(instance);  // drops the item
        } else {
            // With 5 s left, a call with 2 shortens the wait to 2 and a call with 8 leaves it at
            // 5. The parent given by the first call stays in force.
            found->second.Seconds = std::min(found->second.Seconds, seconds);
        }
        return;
    }
    if (seconds <= 0.0f) {
        if (parent) instance->SetParent(parent);
        DespawnNow(instance);
        return;
    }
    despawnItems_.emplace(id, DespawnItem{instance, seconds, true, parent});
}

void SpawnPool::Despawn(engine::Node* instance, float seconds) {
    if (!instance) return;
    if (seconds <= 0.0f) {
        DespawnNow(instance);
        return;
    }
    const int id = instance->InstanceId();
    if (auto found = despawnItems_.find(id); found != despawnItems_.end()) {
        // A second timed despawn of a pending instance can only bring it closer.
        found->second.Seconds = std::min(found->second.Seconds, seconds);
        return;
    }
    despawnItems_.emplace(id, DespawnItem{instance, seconds, false, {}});
}

void SpawnPool::DespawnPendingNow() {
    // Works on copies, with both tables emptied first: DespawnNow erases from despawnItems_ and
    // its message handlers may add to it, which would upset a loop over the table itself.
    std::vector<DespawnItem> due;
    due.reserve(despawnItems_.size());
    for (auto& [id, item] : despawnItems_) due.push_back(item);
    despawnItems_.clear();
    cleanupItems_.clear();
    for (const DespawnItem& item : due) {
        engine::Node* instance = item.Instance.Get();
        // Handlers run by an earlier despawn in this loop may have despawned or destroyed this
        // one.
        if (!instance || !IsSpawned(instance)) continue;
        if (item.UseParent && item.Parent) instance->SetParent(item.Parent.Get());
        DespawnNow(instance);
    }
}

void SpawnPool::DespawnAllNow() {
    DespawnPendingNow();
    // Handles are gathered first because each DespawnNow edits the spawned_ list being read. Each
    // is checked again below, since handlers can despawn others on the way.
    std::vector<engine::Handle<engine::Node>> out;
    out.reserve(spawnedInfos_.size());
    for (const auto& [name, pool] : prefabPools_)
        for (const auto& [id, handle] : pool->spawned_.Entries()) out.push_back(handle);
    for (const auto& pool : unnamedPools_)
        for (const auto& [id, handle] : pool->spawned_.Entries()) out.push_back(handle);
    for (const engine::Handle<engine::Node>& handle : out)
        if (engine::Node* instance = handle.Get(); instance && IsSpawned(instance)) DespawnNow(instance);
}

void SpawnPool::LateUpdate() {
    const float delta = engine::Time::DeltaTime();
    for (auto& [id, item] : despawnItems_) {
        engine::Node* instance = item.Instance.Get();
        if (!instance) {
            engine::Log::Warning("DoUpdateDespawn instance is null ? {0}", item.ToString());
            // Ids are collected and erased in the second loop; erasing here would invalidate the
            // iterator of the running loop.
            cleanupItems_.push_back(id);
            continue;
        }
        if (item.Seconds >= 0.0f && !instance->ActiveInHierarchy()) {
            // An instance switched off by itself keeps its time: the countdown pauses until it is
            // active again.
            if (!instance->ActiveSelf()) continue;
            if (!IsSpawned(instance)) continue;
            engine::Log::Warning("{0} DoDespawnAfterSeconds is break ? {1}", instance->Name(), item.Seconds);
            item.Seconds = 0.0f;
        } else if (item.Seconds >= 0.0f) {
            // With 0.05 s left and frames of 0.02 s, the item stands at 0.03, 0.01 and -0.01, and
            // falls due on the third frame.
            item.Seconds -= delta;
        }
        if (item.Seconds <= 0.0f) cleanupItems_.push_back(id);
    }
    for (int id : cleanupItems_) {
        auto found = despawnItems_.find(id);
        if (found == despawnItems_.end()) continue;
        DespawnItem item = found->second;
        // Copied and erased before the despawn: DespawnNow then finds no item for this id and
        // leaves cleanupItems_, which this loop is walking, untouched.
        despawnItems_.erase(found);
        engine::Node* instance = item.Instance.Get();
        if (!instance) continue;
        if (item.UseParent && item.Parent) instance->SetParent(item.Parent.Get());
        DespawnNow(instance);
    }
    cleanupItems_.clear();

    const float now = engine::Time::GameTime();
    const float step = engine::Time::FixedDeltaTime();
    for (auto& [name, pool] : prefabPools_) {
        // With ExpiredTime 30, a step of 0.02 and the last use at 100, the trim comes once the
        // time is past 130.02.
        if (now - pool->lastSpawnTime > pool->ExpiredTime + step && pool->DespawnedCount() > 0) {
            pool->DestroyUnreserved();
            // Restarts the idle period. Otherwise a pool that keeps reserved instances would pass
            // the test again on every frame.
            pool->lastSpawnTime = now;
        }
    }
}

PrefabPool* SpawnPool::Reserve(const std::shared_ptr<const engine::Template>& prefab, int count) {
    if (!prefab) return nullptr;
    PrefabPool* pool = poolOf(prefab);
    if (!pool) pool = CreatePrefabPool(std::make_unique<PrefabPool>(prefab));
    pool->reserved_ += std::max(0, count);
    reservedTotal_ += std::max(0, count);
    // Instances of either list count: a new pool that preloaded 1 and reserves 4 makes 3 more.
    while (static_cast<int>(pool->TotalCount()) < pool->reserved_) {
        engine::Node* instance = pool->NewInstance(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), true);
        if (!instance) break;  // at the template's cap
        pool->DespawnInstance(instance, false);
    }
    // The spawned list may take an entry for every reserved instance at once: its buckets and entries
    // are made now too, under ids no instance has (they start at 1); the entries go back to the list's
    // memory, where spawns find them.
    spawnedInfos_.reserve(spawnedInfos_.size() + static_cast<size_t>(reservedTotal_));
    // With reservedTotal_ 3, ids -1, -2 and -3 go in and come out again, so the real entries are
    // unchanged.
    for (int id = -1; id >= -reservedTotal_; --id) spawnedInfos_.emplace(id, pool);
    for (int id = -1; id >= -reservedTotal_; --id) spawnedInfos_.erase(id);
    return pool;
}

void SpawnPool::Unreserve(const std::shared_ptr<const engine::Template>& prefab, int count) {
    if (!prefab) return;
    PrefabPool* pool = poolOf(prefab);
    if (!pool) return;
    // Clamped so neither total drops below zero: with 3 reserved, giving back 5 gives back 3.
    // Instances beyond the new figure stay until the expiry in LateUpdate.
    const int given = std::min(pool->reserved_, std::max(0, count));
    pool->reserved_ -= given;
    reservedTotal_ -= given;
}

// Reservations are not consulted: reserved instances that are waiting go too, and later spawns
// make new ones.
void SpawnPool::RecycleDespawned() {
    for (auto& [name, pool] : prefabPools_) pool->DestroyDespawned();
    for (auto& pool : unnamedPools_) pool->DestroyDespawned();
}

void SpawnPool::OnDestroy() {
    if (registered_) PoolManager::Pools.Remove(poolName, this);
    registered_ = false;
    StopAllRoutines();
    // Cleared ahead of the pools, as its values are raw pointers to them.
    spawnedInfos_.clear();
    for (auto& [name, pool] : prefabPools_) pool->DestroyAll();
    for (auto& pool : unnamedPools_) pool->DestroyAll();
    prefabPools_.clear();
    unnamedPools_.clear();
    prefabs_.clear();
    despawnItems_.clear();
    cleanupItems_.clear();
}

// ---- SpawnPoolsDict

SpawnPool* SpawnPoolsDict::Create(const std::string& name) {
    engine::Node* node = engine::Node::Create(name + "Pool");
    return node->AddComponent<SpawnPool>();
}

bool SpawnPoolsDict::Destroy(const std::string& name) {
    auto found = pools_.find(name);
    if (found == pools_.end() || !found->second) {
        if (found != pools_.end()) pools_.erase(found);
        engine::Log::Error("PoolManager: Unable to destroy '{0}'. Not in PoolManager", name);
        return false;
    }
    SpawnPool* pool = found->second.Get();
    // Cleared because the entry is erased right here; OnDestroy then skips Remove, and the name is
    // free at once.
    pool->registered_ = false;
    pools_.erase(found);
    engine::Object::Destroy(pool->GetNode());
    return true;
}

bool SpawnPoolsDict::ContainsKey(const std::string& name) const {
    auto found = pools_.find(name);
    // An entry whose pool is gone counts as absent, so Add may overwrite it.
    return found != pools_.end() && found->second;
}

SpawnPool* SpawnPoolsDict::Get(const std::string& name) const {
    auto found = pools_.find(name);
    return found == pools_.end() ? nullptr : found->second.Get();
}

bool SpawnPoolsDict::Add(const std::string& name, SpawnPool* pool) {
    if (ContainsKey(name)) return false;
    pools_[name] = pool;
    return true;
}

void SpawnPoolsDict::Remove(const std::string& name, const SpawnPool* pool) {
    auto found = pools_.find(name);
    // The pointer check keeps a pool from removing another live pool under the same name; a dead
    // entry is swept out either way.
    if (found != pools_.end() && (found->second.Get() == pool || !found->second)) pools_.erase(found);
}

}  // namespace game
