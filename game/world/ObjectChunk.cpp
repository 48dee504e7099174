/*
 * Turns the destruction of a chunk into the spawn of an actor. A collision and the exploder's
 * timer both end in OnDestroy, so summoning has one path, and CanSummon guards it.
 */
#include "game/world/ObjectChunk.h"

#include <nlohmann/json.hpp>

#include "engine/core/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/core/Layers.h"
#include "game/world/GameWorld.h"

namespace game {

void ObjectChunk::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "SummonTime", SummonTime);
    engine::FieldReader::Read(fields, "SummonActorId", SummonActorId);
}

void ObjectChunk::Awake() {
    collider = GetNode()->GetComponent<engine::Collider>();
    rigidBody = GetNode()->GetComponent<engine::RigidBody>();
}

void ObjectChunk::OnCollisionEnter(const engine::Collision& collision) {
    // With an empty mask, impacts never destroy the chunk, which leaves that to the timer.
    if (Layers::Get().SceneLayerMasks == 0) return;
    // The struck collider's node decides the layer; the collision's own node serves only when no
    // collider is given.
    const engine::Node* other = collision.collider ? collision.collider->GetNode() : collision.node;
    if (other && other->Layer() >= 2) engine::Object::Destroy(GetNode());
}

bool ObjectChunk::CanSummon() const {
    const GameWorld* world = GameWorld::Instance;
    // The order matters: `world` is dereferenced only once IsRunning has returned true.
    if (!GameWorld::IsRunning() || !world->playStarted) return false;
    // An unloading scene stops being loaded at once, before its nodes are destroyed.
    const engine::Scene* scene = GetNode()->GetScene();
    return scene && scene->IsLoaded();
}

void ObjectChunk::OnDestroy() {
    if (!CanSummon()) return;
    GameWorld::Instance->SpawnActor(Owner.Get(), SummonActorId, GetNode()->Position(),
                                    engine::Quat::Identity(), true);
}

}  // namespace game
