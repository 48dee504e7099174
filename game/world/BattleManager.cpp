/*
 * Battle objects leave and re-enter the shared pool here, while effects, bullets and timed
 * destroys sit in lists that are walked from the back. A shot by path or template takes an object
 * from the spawner, an entity from the bullet queue and a record from the attack pool, and goes
 * active once wired together. `RemoveFx`, `RemoveBullet` and `RemoveDestroyItem` only set a flag;
 * the physics-step loops erase the entry later, so indices stay valid while callbacks run. The
 * private stores own the bullet entities and attack records, so clearing a list or the queue frees
 * none of them.
 */
#include "game/world/BattleManager.h"

#include <glm/geometric.hpp>

#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/Template.h"
#include "game/actors/Actor.h"
#include "game/combat/BaseFX.h"
#include "game/combat/BulletFX.h"
#include "game/core/GamePoolManager.h"
#include "game/world/BaseAttackInfo.h"

namespace game {

engine::Node* BattleManager::GameFxSpawner(const std::shared_ptr<const engine::Template>& prefab,
                                           glm::vec3 position, glm::quat rotation, float life) {
    if (!prefab) return nullptr;
    engine::Node* instance = GamePoolManager::Instance().Spawn(prefab, position, rotation, true);
    // A life of 0 or less starts no timer, so the instance stays out until something despawns it;
    // a life of 2.5 asks the despawner for a return after 2.5 seconds.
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

BattleManager::BattleManager() {
    DestroyItems.reserve(256);
    FXItems.reserve(64);
    BulletItems.reserve(256);
    AttackInfos.reserve(256);
}

// Defined here rather than in the header because the owning stores need the full `BulletFX` and
// `BaseAttackInfo` types to delete their elements, and the header only forward-declares them.
BattleManager::~BattleManager() = default;

float BattleManager::GameDeltaTime() {
    return engine::Time::DeltaTime();
}

// --- entity ticks -------------------------------------------------------------------------------------

void BattleManager::DestroyObj(engine::Node* object) {
    if (object) engine::Object::Destroy(object);
}

void BattleManager::OnAwake() {
    GameSlowDownCount = 0;
    GameSlowDownScale = 0.05f;
    FixedUpdateCount = 0;
}

void BattleManager::OnLateUpdate() {}

void BattleManager::OnStart() {
    Entities.clear();
    // Runs before the effect and bullet lists are cleared, so an entity that a destroy callback
    // registers is dropped along with the rest.
    CleanupDestroyItems();
    FXItems.clear();
    BulletItems.clear();
    cacheBulletItems.clear();
    BulletObjects = engine::Node::Create("BulletObjects");
    EffectObjects = engine::Node::Create("EffectObjects");
    AttackInfos.clear();
}

void BattleManager::OnDestroy() {
    Entities.clear();
    // Pausing has to come before `Clear`, which leaves the registry without actors to pause.
    ActorManager.PasueAll();
    ActorManager.Clear();
    CleanupDestroyItems();
    FXItems.clear();
    BulletItems.clear();
    cacheBulletItems.clear();
}

void BattleManager::OnUpdate() {
    for (size_t i = FXItems.size(); i-- > 0;) {
        // An `Update` may shorten the list, so the index is checked again before use. Entities
        // added during the walk land behind it and get their first update next frame.
        if (i >= FXItems.size()) continue;
        BaseFX* fx = FXItems[i];
        if (fx->IsActived && !fx->IsDestroyed) fx->Update();
    }
    for (size_t i = BulletItems.size(); i-- > 0;) {
        if (i >= BulletItems.size()) continue;
        BulletFX* bullet = BulletItems[i];
        // An ended entity stays listed until the next physics tick, which is why the flag is
        // tested here too.
        if (bullet->IsActived && !bullet->IsDestroyed) bullet->Update();
    }
}

namespace {

template <typename T>
void FixedTick(std::vector<T*>& items, float step) {
    for (size_t i = items.size(); i-- > 0;) {
        if (i >= items.size()) continue;
        T* fx = items[i];
        if (fx->IsActived && !fx->IsDestroyed) fx->FixedUpdate(step);
        // Tested after the tick and apart from `IsActived`, so an entity that ended during this
        // very step, or ended while inactive, is collected now. With [A, B, C] and B destroyed, C
        // is ticked first, B is erased, and A follows at index 0; nothing is ticked twice or
        // skipped.
        if (fx->IsDestroyed) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            // Recycled only once off the list, so an entity made ready for reuse has no stale
            // entry that would tick it again.
            fx->Recycle();
        }
    }
}

}  // namespace

void BattleManager::OnFixedUpdate() {
    if (!IsIgnoreAllSlow) {
        if (GameSlowDownCount > 0) {
            // With a count of 3 the first two steps set the slow scale and leave 2, then 1; the
            // third sees 1, restores full speed and leaves 0. A count of 1 therefore never slows
            // anything.
            const bool last = GameSlowDownCount == 1;
            --GameSlowDownCount;
            engine::Time::SetTimeScale(last ? 1.0f : GameSlowDownScale);
        } else if (GameSlowDownCount < 0 && engine::Time::TimeScale() < 1.0f) {
            engine::Time::SetTimeScale(1.0f);
            GameSlowDownCount = 0;
        }
    }
    const float step = GameDeltaTime();
    FixedTick(FXItems, step);
    FixedTick(BulletItems, step);
    ++FixedUpdateCount;
}

void BattleManager::OnDestroyUpdate() {
    const float dt = GameDeltaTime();
    for (size_t i = DestroyItems.size(); i-- > 0;) {
        if (i >= DestroyItems.size()) continue;
        DestroyItem& item = DestroyItems[i];
        // A cancelled item, or one whose object is gone, is dropped without running its callback.
        if (!item.Instance || item.IsDestroyed) {
            DestroyItems.erase(DestroyItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // An item of 0.05 seconds at steps of 0.02 goes to 0.03, 0.01 and -0.01, so it runs on the
        // third step. Zero or negative seconds run at the next tick.
        item.Seconds -= dt;
        if (item.Seconds > 0.0f) continue;
        // Taken out before it runs: its callback may add or cancel items.
        DestroyItem due = std::move(item);
        DestroyItems.erase(DestroyItems.begin() + static_cast<std::ptrdiff_t>(i));
        DoDestroyItem(due);
    }
}

void BattleManager::AddFx(BaseFX* fx) {
    if (fx) FXItems.push_back(fx);
}

void BattleManager::RemoveFx(BaseFX* fx) {
    // Only marked, because the call may come from inside the entity's own update while the list is
    // being walked.
    if (fx) fx->IsDestroyed = true;
}

BulletFX* BattleManager::CreateBullet(engine::Node* object) {
    BulletFX* bullet = nullptr;
    // The longest-waiting entity is reused first. The queue holds bare pointers; each entity made
    // here stays in `bulletStore_` for the hub's lifetime.
    if (!cacheBulletItems.empty()) {
        bullet = cacheBulletItems.front();
        cacheBulletItems.pop_front();
    } else {
        bulletStore_.push_back(std::make_unique<BulletFX>());
        bullet = bulletStore_.back().get();
    }
    bullet->Reset(object);
    return bullet;
}

void BattleManager::RecycleBullet(BulletFX* bullet) {
    if (!bullet) return;
    bullet->Reset(nullptr);
    cacheBulletItems.push_back(bullet);
}

void BattleManager::AddBullet(BulletFX* bullet) {
    if (bullet) BulletItems.push_back(bullet);
}

void BattleManager::RemoveBullet(BulletFX* bullet) {
    if (bullet) bullet->IsDestroyed = true;
}

// --- timed destroys -----------------------------------------------------------------------------------

int BattleManager::AddDestroyItem(DestroyType type, engine::Node* instance, float seconds,
                                  std::function<void()> callback) {
    DestroyItem item;
    // The counter is static and is not reset between battles, so an id kept from an earlier battle
    // does not match a newer item. The first id is 1.
    item.Id = ++lastDestroyItemId_;
    item.Instance = instance;
    item.Seconds = seconds;
    item.Type = type;
    item.Callback = std::move(callback);
    DestroyItems.push_back(std::move(item));
    return DestroyItems.back().Id;
}

void BattleManager::RemoveDestroyItem(int id) {
    for (DestroyItem& item : DestroyItems) {
        if (item.Id == id) {
            // Marking instead of erasing lets a callback cancel other items while
            // `OnDestroyUpdate` is walking the list.
            item.IsDestroyed = true;
            return;
        }
    }
}

void BattleManager::DoDestroyItem(DestroyItem& item) {
    if (item.Callback) item.Callback();
    // The handle is read after the callback, which may itself have destroyed the object.
    engine::Node* instance = item.Instance.Get();
    if (item.Type == DestroyType::Entity) {
        Actor* actor = instance ? instance->GetComponent<Actor>() : nullptr;
        // An actor that is already dead, disabled or missing is left alone; an `Entity` item does
        // not fall back to despawning the object.
        if (actor && actor->IsActiveAndEnabled() && actor->IsAliving()) actor->ForceDestroy();
        return;
    }
    if (instance) GameFxDespawner(instance, 0.0f);
}

void BattleManager::CleanupDestroyItems() {
    std::vector<DestroyItem> pending;
    // The items are moved to a local list first, so callbacks can add to `DestroyItems` without
    // disturbing this walk. Whatever they add is discarded unrun by the `clear` below.
    pending.swap(DestroyItems);
    for (size_t i = pending.size(); i-- > 0;)
        if (pending[i].Instance && !pending[i].IsDestroyed) DoDestroyItem(pending[i]);
    DestroyItems.clear();
    // The swap gave the list's storage away, so the constructor's capacity is reserved again.
    DestroyItems.reserve(256);
}

// --- attack records -----------------------------------------------------------------------------------

BaseAttackInfo* BattleManager::GetNewAttackInfo() {
    if (AttackInfos.empty()) return CreateNewAttackInfo();
    BaseAttackInfo* info = AttackInfos.back();
    AttackInfos.pop_back();
    // A reused record gets a new id so that it counts as a separate attack. Its other fields are
    // not touched here; the caller has to set what it needs.
    info->id = BaseAttackInfo::GetNextId();
    return info;
}

BaseAttackInfo* BattleManager::CreateNewAttackInfo() {
    attackInfoStore_.push_back(std::make_unique<BaseAttackInfo>());
    return attackInfoStore_.back().get();
}

BaseAttackInfo* BattleManager::CreateAttackInfo(Actor* sender, int actionId, int hitIdx, float strength,
                                                Actor* dataHolder) {
    BaseAttackInfo* info = GetNewAttackInfo();
    info->sender = sender;
    info->actionId = actionId;
    info->hitIdx = hitIdx;
    info->strength = strength;
    info->dataHolder = dataHolder;
    return info;
}

void BattleManager::ReturnAttackInfo(BaseAttackInfo* info) {
    if (info) AttackInfos.push_back(info);
}

// --- the player ---------------------------------------------------------------------------------------

bool BattleManager::IsPlayerHearable(glm::vec3 position) {
    const Actor* player = Player.Get();
    if (!player) return true;
    // The full 3D distance counts, height included, and the comparison is strict: at a range of
    // 30, a sound exactly 30 away is not heard.
    return glm::length(player->GetNode()->Position() - position) < static_cast<float>(PlayerVisibleDistiance);
}

bool BattleManager::IsPlayerVisible(glm::vec3, float) {
    return !IsPlayerNeverVisible;
}

// --- one-shot bullets ---------------------------------------------------------------------------------

bool BattleManager::ShotOnce(const std::string& path, Actor* target, Actor* owner, int damage,
                             glm::vec3 position, glm::quat rotation, float life, float speed) {
    // No life is passed to the spawner: the bullet entity keeps the lifetime itself, and a pool
    // timer would run beside it.
    engine::Node* object = GameFxSpawner(path, position, rotation);
    if (!object) return false;
    ShotOnce(object, target, owner, life, damage, speed);
    return true;
}

bool BattleManager::ShotOnce(const std::shared_ptr<const engine::Template>& prefab, Actor* target,
                             Actor* owner, int damage, glm::vec3 position, glm::quat rotation, float life,
                             float speed) {
    engine::Node* object = GameFxSpawner(prefab, position, rotation);
    if (!object) return false;
    ShotOnce(object, target, owner, life, damage, speed);
    return true;
}

BulletFX* BattleManager::ShotOnce(engine::Node* object, Actor* target, Actor* owner, float life, int damage,
                                  float speed) {
    if (!object) return nullptr;
    // Switched off while the entity is being filled in, and on again only when every field is set.
    object->SetActive(false);
    BulletFX* bullet = CreateBullet(object);
    bullet->Register();
    bullet->Owner = owner;
    bullet->BulletName = object->Name();
    if (engine::Node* parent = BulletObjects.Get()) object->SetParent(parent, true);
    // Without an owner there is no group to pass by, and -1 stands for that.
    bullet->IgnoreGroupId = owner ? owner->GroupId : -1;
    bullet->life = life;
    // A life of 0 or below means no expiry: 0 gives a forever bullet, 2 gives one that lasts 2
    // seconds.
    bullet->IsForever = !(life > 0.0f);
    bullet->SceneConstraints = true;
    bullet->ForceAxisY = false;
    bullet->IsGroupFx = false;
    bullet->Info = CreateAttackInfo(owner, 0, 0, 1.0f, owner);
    // Set separately because `CreateAttackInfo` takes no damage argument, and a reused record may
    // still carry an earlier shot's value.
    bullet->Info->damage = damage;
    bullet->SetForce(object->Forward() * speed);
    bullet->DamageAmount = 1;
    bullet->HitAmount = 1;
    bullet->Mode = BulletMode::Repeat;
    bullet->DamageMode = HurtMode::Hit;
    bullet->TrackAngleSpeed = 180.0f;
    bullet->UseRicochet = false;
    bullet->UseTrail = false;
    bullet->LauncherPosition = object->Position();
    // The target's body position is captured once at launch. The `Target` handle is emptied below,
    // so the entity keeps this point but no link to the actor.
    if (target) bullet->TargetPosition = target->BodyPosition();
    bullet->HeightLimit = -1.0f;
    bullet->IsProvidePosition = false;
    bullet->IsRestrictTarget = false;
    bullet->IsTransferForce = false;
    bullet->Target.Reset();
    bullet->Shooter = owner;
    bullet->Radius = 0.1f;
    bullet->IsActived = true;
    object->SetActive(true);
    bullet->Awake(object);
    // Called last, so the owner's hook receives a bullet that is fully set up, active and awake.
    if (owner) owner->OnLaunchBulletFx(bullet);
    return bullet;
}

}  // namespace game
