#pragma once

#include <deque>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/world/AgentManager.h"
#include "game/world/DestroyItem.h"

namespace engine {
class Node;
class Template;
}  // namespace engine

namespace game {

class Actor;
class BaseFX;
class BulletFX;
struct BaseAttackInfo;

/// Whether the hub runs on a client or a server (not consulted).
enum class NetworkType : int { Client = 0, Server = 1 };

/// The battle service hub: start-up makes one per process and makes it current. Every battle object is
/// spawned and returned through its pooled spawner and despawner. It ticks the pooled effect and bullet
/// entities (frame and physics step, newest first, recycling what ended), runs the timed destroys and a
/// slow-motion counter on the time scale, keeps the pool of attack records, the queue of bullet entities
/// and a registry of actors, answers the player's hearing and visibility and launches one-shot bullets.
/// The battle world drives it: `OnAwake` when the world is made, `OnStart` at a battle's set-up, the ticks
/// each frame, physics step and late frame (none while the world is suspended), `OnDestroy` when a battle
/// is left and when the world goes. Every operation is virtual.
class BattleManager {
public:
    static inline std::shared_ptr<BattleManager> Current;

    virtual ~BattleManager();

    // --- slow motion and switches --------------------------------------------------------------------
    /// Physics steps of slow motion left: N makes the next N-1 steps run at `GameSlowDownScale` and the
    /// N-th restore 1; a negative count ends slow motion at the next step.
    int GameSlowDownCount = 0;
    /// The time scale while slow motion runs.
    float GameSlowDownScale = 0.05f;
    /// Skips the slow-motion step entirely.
    bool IsIgnoreAllSlow = false;
    /// A switch for effects (the hub does not read it).
    bool IsEnableEffects = true;
    /// While false, effect sounds played by name are dropped.
    bool IsEnableSounds = true;
    /// A switch (the hub does not read it).
    bool IsCheckPlayerVisible = true;
    game::NetworkType NetworkType = game::NetworkType::Client;
    /// Hooks the hub never calls.
    std::function<void(bool)> OnPlayerControllerStatus;
    std::function<void(const std::string&)> OnInputEventHandler;
    /// Parent for broken pieces (not assigned by the hub).
    engine::Handle<engine::Node> BrokenObjects;
    /// The step interval of the entities' physics tick (stays 1: every step).
    int FixedUpdateInterval = 1;
    /// Actors by unique id (nothing adds to it; paused and emptied when a battle is left).
    AgentManager<Actor> ActorManager;
    /// An actor list, emptied at a battle's start and end.
    std::vector<ComponentHandle<Actor>> Entities;
    /// The step time of the ticks, `GameDeltaTime()`.
    float DeltaTime() { return GameDeltaTime(); }
    /// Destroys the object outright, without the pool.
    static void DestroyObj(engine::Node* object);

    /// The world was made: slow motion and the physics-step count reset.
    virtual void OnAwake();
    /// After each frame's updates: nothing.
    virtual void OnLateUpdate();

    /// Spawns a pooled instance of the template at the position and rotation, active, and returns it
    /// (null when there is no template or the pool's cap for it is reached); with a life above 0 it
    /// also returns the instance to its pool after that many seconds of game time.
    virtual engine::Node* GameFxSpawner(const std::shared_ptr<const engine::Template>& prefab,
                                        glm::vec3 position, glm::quat rotation, float life = 0.0f);
    /// The same for a template named by its resource path.
    virtual engine::Node* GameFxSpawner(const std::string& path, glm::vec3 position, glm::quat rotation,
                                        float life = 0.0f);
    /// Returns the instance to its pool after delay seconds of game time (0: at once), parked under the
    /// pool's holder; null is ignored.
    virtual void GameFxDespawner(engine::Node* instance, float delay);

    BattleManager();
    BattleManager(const BattleManager&) = delete;
    BattleManager& operator=(const BattleManager&) = delete;

    // --- entity ticks -------------------------------------------------------------------------------
    /// Pooled effect entities and bullet entities registered with the hub.
    std::vector<BaseFX*> FXItems;
    std::vector<BulletFX*> BulletItems;
    /// Bullet entities waiting for reuse.
    std::deque<BulletFX*> cacheBulletItems;
    /// Parent nodes of launched bullets and of effects (made by `OnStart`).
    engine::Handle<engine::Node> BulletObjects;
    engine::Handle<engine::Node> EffectObjects;
    /// Physics ticks run so far.
    int FixedUpdateCount = 0;

    /// The step time of the hub's physics ticks and timed destroys.
    virtual float GameDeltaTime();
    /// Battle set-up: the actor list emptied, pending destroys run at once, the lists and the queue
    /// emptied, new parent nodes, the attack-record pool emptied.
    virtual void OnStart();
    /// Each frame: `Update` of the effects, then of the bullets, each list from its last entry.
    virtual void OnUpdate();
    /// Each physics step: the slow-motion step, then `FixedUpdate` of the effects and of the bullets, from
    /// the last entry; an entity that is destroyed afterwards leaves its list and is recycled.
    virtual void OnFixedUpdate();
    /// Each physics step after `OnFixedUpdate`: the timed destroys count down and run.
    virtual void OnDestroyUpdate();
    /// Battle end: the actor list emptied, the registry paused and emptied, pending destroys run at once,
    /// the lists and the queue emptied; the attack-record pool stays.
    virtual void OnDestroy();

    virtual void AddFx(BaseFX* fx);
    /// Marks the entity destroyed; it leaves the list at the next physics tick.
    virtual void RemoveFx(BaseFX* fx);
    /// A bullet entity from the queue (a new one when it is empty), reset onto the object.
    virtual BulletFX* CreateBullet(engine::Node* object);
    /// Resets the entity onto nothing and queues it for reuse.
    virtual void RecycleBullet(BulletFX* bullet);
    virtual void AddBullet(BulletFX* bullet);
    /// Marks the entity destroyed; it leaves the list at the next physics tick.
    virtual void RemoveBullet(BulletFX* bullet);

    // --- timed destroys -----------------------------------------------------------------------------
    std::vector<DestroyItem> DestroyItems;
    /// A new timed destroy; returns its id.
    virtual int AddDestroyItem(DestroyType type, engine::Node* instance, float seconds,
                               std::function<void()> callback);
    /// Cancels the first item with that id (dropped at the next tick); an unknown id changes nothing.
    virtual void RemoveDestroyItem(int id);
    /// Runs the item's callback, then kills its actor (`Entity`) or despawns its object.
    virtual void DoDestroyItem(DestroyItem& item);
    /// Runs every pending item at once, from the last, and empties the list.
    virtual void CleanupDestroyItems();

    // --- attack records -----------------------------------------------------------------------------
    /// Recycled records, the last one on top.
    std::vector<BaseAttackInfo*> AttackInfos;
    /// A record from the pool with a fresh id (a new one when the pool is empty).
    virtual BaseAttackInfo* GetNewAttackInfo();
    /// A new record owned by the hub.
    virtual BaseAttackInfo* CreateNewAttackInfo();
    /// A record from the pool with those five fields set.
    virtual BaseAttackInfo* CreateAttackInfo(Actor* sender, int actionId, int hitIdx, float strength,
                                             Actor* dataHolder);
    /// Puts a recycled record back on the pool (`BaseAttackInfo::Recycle` calls it).
    void ReturnAttackInfo(BaseAttackInfo* info);

    // --- the player ---------------------------------------------------------------------------------
    /// `IsPlayerVisible` answers false while set.
    bool IsPlayerNeverVisible = false;
    /// The hearing range of `IsPlayerHearable`.
    int PlayerVisibleDistiance = 30;
    /// The character whose hearing counts; none: everything is heard.
    ComponentHandle<Actor> Player;
    /// True without a player, else when the position is nearer than `PlayerVisibleDistiance`.
    virtual bool IsPlayerHearable(glm::vec3 position);
    /// True unless `IsPlayerNeverVisible` (the arguments are not used).
    virtual bool IsPlayerVisible(glm::vec3 position, float duration);

    // --- one-shot bullets ---------------------------------------------------------------------------
    /// Spawns the bullet object (no lifetime) and launches it; false when nothing was spawned. Nothing in
    /// the game calls these yet: bullets are a ready facility.
    bool ShotOnce(const std::string& path, Actor* target, Actor* owner, int damage, glm::vec3 position,
                  glm::quat rotation, float life, float speed);
    bool ShotOnce(const std::shared_ptr<const engine::Template>& prefab, Actor* target, Actor* owner,
                  int damage, glm::vec3 position, glm::quat rotation, float life, float speed);
    /// Launches a bullet entity from a spawned object: a one-round `Repeat` bullet of that damage along the
    /// object's forward at speed, turning 180 degrees a second, passing the owner's group by, radius 0.1,
    /// for life seconds (forever when not above 0). Returns the entity.
    BulletFX* ShotOnce(engine::Node* object, Actor* target, Actor* owner, float life, int damage,
                       float speed);

private:
    std::vector<std::unique_ptr<BulletFX>> bulletStore_;
    std::vector<std::unique_ptr<BaseAttackInfo>> attackInfoStore_;
    static inline int lastDestroyItemId_ = 0;
};

}  // namespace game
