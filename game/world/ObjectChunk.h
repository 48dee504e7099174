#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// One physical piece of an object that an `ObjectChunkExploder` breaks up. The explosion gives it its
/// owner, throws it and schedules its destruction after `SummonTime` seconds; striking a collider on
/// layer 2 or higher destroys it at once. Its destruction summons actor `SummonActorId` where it lies,
/// for its owner (`GameWorld::SpawnActor`: a friend at once for the player's group, else a queued enemy).
///
/// Known limits: a chunk destroyed while no battle runs, while the battle is being torn down
/// (`GameWorld::playStarted` cleared) or because its scene is being unloaded summons nothing.
///
/// Template fields: "SummonTime" (float, 1), "SummonActorId" (int, 1905).
class ObjectChunk : public engine::ComponentOf<ObjectChunk> {
public:
    /// The actor the chunk works for, set at the explosion.
    ComponentHandle<Actor> Owner;
    /// Seconds from the explosion to the chunk's destruction, and the actor id it then summons.
    float SummonTime = 1.0f;
    int SummonActorId = 1905;
    /// Its collider and rigid body, taken from its node when it is created.
    engine::Handle<engine::Collider> collider;
    engine::Handle<engine::RigidBody> rigidBody;

    /// True when a destruction now may summon: a battle runs and the chunk's scene is not unloading.
    bool CanSummon() const;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDestroy() override;
};

}  // namespace game
