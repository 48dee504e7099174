#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Collider;
class TrailRenderer;
}  // namespace engine

namespace game {

class Actor;
class SoundFX;

/// Why an entity ended.
enum class BulletDestroyTrigger : int { Life = 0, Scene = 1, Energy = 2, Force = 3 };

/// A light-weight pooled entity bound to a spawned object: not a component, but registered in one of the
/// battle hub's lists, ticked by the hub each frame (`Update`) and each physics step (`FixedUpdate`),
/// given its lifetime by a timed destroy of the hub (which despawns the object) and recycled when it
/// ended. The first physics tick starts it (its lifetime, unless `IsForever`); `ForceDestroy` ends it
/// early.
class BaseFX {
public:
    bool IsActived = false;
    bool IsDestroyed = false;
    /// Node of the bound object.
    engine::Handle<engine::Node> CurTransform;
    /// Seconds of life unless `IsForever`.
    float life = 5.0f;
    /// The actor whose `Childs` hold the object; it leaves them at the end.
    ComponentHandle<Actor> Parent;
    /// The actor owning the entity (its `TargetLayerMasks` say what it may hit).
    ComponentHandle<Actor> Owner;
    /// Played once after `playDelay` seconds when `autoPlaySound` is set.
    std::shared_ptr<SoundFX> Sound;
    /// Collision radius, set by `Awake` from the object's collider.
    float Radius = 0.0f;
    bool autoPlaySound = false;
    float playDelay = 0.0f;
    /// No end by lifetime, hit rounds or energy.
    bool IsForever = false;
    /// Clears the object's trails when bound.
    bool IsClearTrails = false;
    /// An end is scheduled: the ticks stop.
    bool isDestroyWaiting = false;
    /// The first physics tick has run.
    bool IsStarted = false;
    /// The scheduled timed destroy at the hub; -1 or 0 for none.
    int destroyId = -1;
    /// Game time of the start.
    float startedTime = 0.0f;
    /// The bound object's collider.
    engine::Collider* Collider = nullptr;
    /// The bound object.
    engine::Handle<engine::Node> gameObject;
    BulletDestroyTrigger DestroyTrigger = BulletDestroyTrigger::Life;
    /// From a counter that starts at 1, one per constructed entity.
    const int Id;

    BaseFX();
    virtual ~BaseFX() = default;
    BaseFX(const BaseFX&) = delete;
    BaseFX& operator=(const BaseFX&) = delete;

    engine::Node* transform() const { return CurTransform.Get(); }

    /// Binds the entity to the object: its node and collider; `Radius` from the sphere's or the capsule's
    /// radius, or half the length of the box's size; clears its trails when `IsClearTrails`.
    void Awake(engine::Node* object);
    /// The hub's frame tick: `DoUpdate` once started and while no end is scheduled.
    void Update();
    /// The hub's physics tick: starts the entity at the first call, plays its sound after the delay and
    /// runs `DoFixedUpdate`; nothing while an end is scheduled, inactive or destroyed.
    void FixedUpdate(float deltaTime);
    /// Schedules the end in t seconds (a timed destroy of the bound object, replacing any earlier one);
    /// nothing is scheduled while the object is gone or inactive.
    void DoDestroy(float t);
    /// The end: the object leaves its parent's children, the handler runs, the entity leaves the hub.
    void OnDestroy();

    // In slot order.
    virtual void Register();
    virtual void UnRegister();
    virtual void Recycle() {}
    /// Binds to the object (or none) and clears the life state.
    virtual void Reset(engine::Node* object);
    virtual void DoAwake() {}
    virtual void DoStart();
    virtual void DoUpdate() {}
    virtual void DoFixedUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnDestroyHandler() {}
    virtual void OnDestroyNotify() {}
    /// Ends the entity after delay seconds, whatever it does meanwhile.
    virtual void ForceDestroy(float delay);

private:
    void onDestroyCallback();
    static inline int nextId_ = 1;
};

}  // namespace game
