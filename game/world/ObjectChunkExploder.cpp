/*
 * Breaks an object into chunks and passes damage on to its owner. Awake gathers the chunks,
 * Explode releases them to physics with a delayed destruction, and each chunk's OnDestroy then
 * does the summoning. Awake has to come before Explode: with an empty list Explode still sets its
 * flag, and later calls do nothing.
 */
#include "game/world/ObjectChunkExploder.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/core/audio/AudioManager.h"
#include "game/world/BaseAttackInfo.h"
#include "game/world/ObjectChunk.h"

namespace game {

void ObjectChunkExploder::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Owner", Owner);
    std::string sound;
    FieldReader::Read(fields, "EventExplosionSound", sound);
    if (!sound.empty()) {
        EventExplosionSound = engine::AudioClip::Load(sound);
        // A missing clip only costs the sound, since Explode checks the pointer before playing it.
        if (!EventExplosionSound)
            engine::Log::Warning("ObjectChunkExploder field 'EventExplosionSound': no clip at '{}'", sound);
    }
    FieldReader::Read(fields, "ExplosionForce", ExplosionForce);
    FieldReader::Read(fields, "ExplosionRadius", ExplosionRadius);
    FieldReader::Read(fields, "UpwardsModifier", UpwardsModifier);
}

void ObjectChunkExploder::Awake() {
    ListObjectChunks.clear();
    for (ObjectChunk* chunk : GetNode()->GetComponentsInChildren<ObjectChunk>(true))
        ListObjectChunks.emplace_back(chunk);
}

void ObjectChunkExploder::Explode(float x, float y, float z) {
    if (m_bExploded) return;
    const glm::vec3 point(x, y, z);
    if (EventExplosionSound) AudioManager::PlayClipAtPoint(EventExplosionSound, point, 1.0f);
    for (const auto& handle : ListObjectChunks) {
        ObjectChunk* chunk = handle.Get();
        if (!chunk) continue;
        // Must be set before the chunk is destroyed, because its OnDestroy hands this owner to
        // SpawnActor.
        chunk->Owner = Owner.Get();
        engine::Node* node = chunk->GetNode();
        node->SetParent(nullptr);
        // Shifting the chunk before the force is applied changes its direction from the point, so
        // chunks that share a position fly apart.
        node->SetPosition(node->Position() + engine::Random::InsideUnitSphere());
        engine::RigidBody* body = chunk->rigidBody.Get();
        if (!body) body = node->GetComponent<engine::RigidBody>();  // a chunk not woken yet
        if (body) body->AddExplosionForce(ExplosionForce, point, ExplosionRadius, UpwardsModifier);
        // With a SummonTime of 1 the node goes after one second, unless a collision destroys it
        // sooner.
        engine::Object::Destroy(node, chunk->SummonTime);
    }
    m_bExploded = true;
}

void ObjectChunkExploder::ApplyDamage(const BaseAttackInfo& attackInfo) {
    // Without an owner the attack is dropped.
    if (Actor* owner = Owner.Get()) owner->ApplyDamage(attackInfo);
}

}  // namespace game
