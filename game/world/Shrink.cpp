/*
 * Passes both kinds of contact to one filter, which checks the layer before looking for an Actor
 * to kill.
 */
#include "game/world/Shrink.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Collision.h"
#include "game/actors/Actor.h"
#include "game/core/Layers.h"

namespace game {

void Shrink::Kill(engine::Node* node) {
    if (!node || node->Layer() != Layers::Get().CharacterLayer) return;
    if (Actor* actor = node->GetComponent<Actor>()) actor->Die();
}

void Shrink::OnTriggerEnter(engine::Collider& other) {
    Kill(other.GetNode());
}

void Shrink::OnCollisionEnter(const engine::Collision& collision) {
    // Falls back to the collision's node when it carries no collider.
    Kill(collision.collider ? collision.collider->GetNode() : collision.node);
}

}  // namespace game
