/*
 * Does the work of one area pulse for props such as the lava and the wormhole, which decide when
 * it runs. `Run` queries a sphere, resolves each collider to an actor, drops the owner and its
 * group, and sends "OnHit" once per actor. For pull fields it then sets the velocity of each
 * remaining body. It keeps nothing between calls: the id list and the buffer belong to the caller.
 */
#include "game/combat/PropPulse.h"

#include <algorithm>
#include <array>
#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Util.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"

namespace game {

uint32_t PropPulse::DamageLayers() {
    return static_cast<uint32_t>(Layers::Get().CharacterLayerMasks);
}

uint32_t PropPulse::PullLayers() {
    const Layers& layers = Layers::Get();
    return static_cast<uint32_t>(layers.CharacterLayerMasks | Layers::MaskOf(layers.DeadCharacterLayer));
}

void PropPulse::Run(engine::Node& prop, Actor* owner, const Settings& settings, std::vector<int>& actorIds,
                    std::span<engine::Collider*> buffer) {
    actorIds.clear();
    const glm::vec3 centre = prop.Position();
    const int found = engine::Physics::OverlapSphereNonAlloc(
        centre, settings.QueryRadius, buffer, settings.LayerMask, engine::QueryTriggers::Ignore);
    // Our own copy: a receiver may run a query into the same buffer while we walk.
    std::array<engine::Collider*, Util::MaxColliders> colliders;
    // Colliders beyond the local array's size are dropped, so a very crowded pulse may miss some.
    const int count = std::min(found, static_cast<int>(colliders.size()));
    std::copy_n(buffer.begin(), count, colliders.begin());

    engine::Node* attacker = owner ? owner->GetNode() : nullptr;
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = colliders[static_cast<size_t>(i)];
        if (!collider) continue;
        // Both the actor lookup and the pull go through the rigid body, so a collider without one
        // is passed over.
        engine::RigidBody* body = collider->AttachedRigidbody();
        if (!body) continue;
        BodyPart* part = body->GetComponent<BodyPart>();
        // A limb's body leads to its character through `BodyPart`; otherwise the actor must sit on
        // the body itself.
        Actor* actor = part ? part->Owner.Get() : body->GetComponent<Actor>();
        if (!actor || actor == owner) continue;
        // Damage areas spare the owner's allies; pull fields work only on the other groups.
        if (owner && actor->GroupId == owner->GroupId) continue;

        const bool alive = actor->IsAlive();
        // An actor with several colliders is hit through the first one walked. The living test
        // binds pull fields only; a damage pulse also messages a dead actor its query finds.
        if ((!settings.IsPull || alive) &&
            std::find(actorIds.begin(), actorIds.end(), actor->UniqueId) == actorIds.end()) {
            actorIds.push_back(actor->UniqueId);
            Hit hit;
            hit.Attacker = attacker;
            hit.Target = collider->GetNode();
            hit.Type = HitType::Explosion;
            hit.IsExplosion = false;
            hit.IsAreaOfEffect = true;
            hit.WeaponPowerType = settings.PowerType;
            hit.Position = collider->ClosestPoint(centre);
            const glm::vec3 colliderPosition = collider->GetNode()->Position();
            const glm::vec3 toCentre = centre - colliderPosition;
            // Normalizing a zero vector would give NaN, so a collider exactly at the centre gets a
            // zero normal.
            hit.Normal = glm::length(toCentre) > 0.0f ? glm::normalize(toCentre) : glm::vec3(0.0f);
            hit.Damage = settings.Damage;
            // Measured to the collider's node, not its nearest point: with a `DamageRadius` of 1,
            // a node 1.5 away still gets the message, but with 0 damage.
            if (settings.IsPull && glm::length(toCentre) > settings.DamageRadius) hit.Damage = 0.0f;
            if (owner && owner->ActorBuffManager)
                for (int id : owner->ActorBuffManager->GetAttachedBuffIds()) hit.BuffIds.push_back(id);
            hit.IgnoreHitAnim = settings.IgnoreHitAnim;
            actor->GetNode()->SendMessage("OnHit", hit);
        }

        // From here on the work is per collider, so corpses and further limbs of an actor already
        // hit are pulled too.
        if (!settings.IsPull) continue;
        glm::vec3 d = centre - body->Position();
        if (settings.IgnoreYForce) d.y = 0.0f;
        const float length = glm::length(d);
        // The pull weakens toward the centre and is capped at the query radius. With force 200,
        // scale 1, a frame time of 0.02 and a radius of 4, a body 5 away gets speed 200 x 4 x 0.02
        // = 16, and one 2 away gets 8.
        const float r = std::min(settings.QueryRadius, length);
        const glm::vec3 v =
            length > 0.0f ? d / length * settings.Force * actor->ForceScale * r * GameHelper::deltaTime()
                          : glm::vec3(0.0f);
        CharacterMotor* motor = actor->Motor();
        // Limbs and actors without a motor are driven by their body alone; otherwise the motor is
        // given the same velocity and flagged.
        if (part || !motor) {
            body->SetVelocity(v);
        } else {
            motor->WormholeVelocity = v;
            motor->IsInWormhole = true;
            body->SetVelocity(motor->WormholeVelocity);
        }
    }
}

}  // namespace game
