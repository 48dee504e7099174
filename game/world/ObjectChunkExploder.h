#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/Actor.h"
#include "game/world/ObjectChunk.h"

namespace game {

struct BaseAttackInfo;

/// A scene object that breaks into the `ObjectChunk`s below it. `Explode` (started by data on the object:
/// an animation event or a graph) plays the explosion sound at the point, hands every chunk the
/// exploder's owner, detaches it, jolts it by a random offset inside the unit sphere, throws it with an
/// explosion force from the point and schedules its destruction after its `SummonTime`; a second call does
/// nothing. Attacks aimed at the exploder go to its owner (`ApplyDamage`).
///
/// Template fields: "Owner" (node path of the owning `Actor`), "EventExplosionSound" (clip resource path),
/// "ExplosionForce" (10), "ExplosionRadius" (10), "UpwardsModifier" (10).
class ObjectChunkExploder : public engine::ComponentOf<ObjectChunkExploder> {
public:
    engine::Handle<Actor> Owner;
    engine::AudioClipPtr EventExplosionSound;
    float ExplosionForce = 10.0f;
    float ExplosionRadius = 10.0f;
    float UpwardsModifier = 10.0f;
    /// The chunks below the exploder, collected when it is created.
    std::vector<engine::Handle<ObjectChunk>> ListObjectChunks;
    /// Has exploded.
    bool m_bExploded = false;

    /// Explodes the object at the point, once.
    void Explode(float x, float y, float z);
    /// Forwards an attack on the exploder to its owner.
    void ApplyDamage(const BaseAttackInfo& attackInfo);

    void Load(const nlohmann::json& fields);
    void Awake() override;
};

}  // namespace game
