/*
 * Runs a swing as two nested windows: Begin and End bracket the attack, while BeginScan and
 * EndScan switch the trigger collider on and off inside it. With both flags set, OnTriggerEnter
 * turns an entering collider into a Hit, sends it to the touched node as "OnHit" and then tells
 * the listeners gathered in Awake. Begin also starts the cooldown, which Update counts down and
 * Request tests.
 */
#include "game/combat/Melee.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/BulletShield.h"
#include "game/combat/Hit.h"
#include "game/combat/IMeleeListener.h"
#include "game/combat/MeleeEffects.h"

namespace game {

namespace {

HitType HitTypeOf(WeaponType type) {
    switch (type) {
        case WeaponType::Pistol:
            return HitType::PistolMelee;
        case WeaponType::Rifle:
            return HitType::RifleMelee;
        case WeaponType::Shotgun:
            return HitType::ShotgunMelee;
        case WeaponType::Sniper:
            return HitType::SniperMelee;
        // A launcher's butt strikes as a shotgun shot does (counted as a gun hit).
        case WeaponType::Launcher:
            return HitType::Shotgun;
        case WeaponType::Machete:
            return HitType::Machete;
        default:
            return HitType::Fist;
    }
}

}  // namespace

Melee::Melee() {
    Type = WeaponType::Fist;
    Damage = 20.0f;
    Cooldown = 0.5f;
}

void Melee::Awake() {
    _collider = GetComponent<engine::Collider>();
    _listeners.clear();
    const engine::Node* node = GetNode();
    for (int i = 0; i < node->ComponentCount(); ++i) {
        if (auto* listener = dynamic_cast<IMeleeListener*>(node->ComponentAtIndex(i)))
            _listeners.push_back(listener);
    }
}

void Melee::Update() {
    // The last step may end slightly below zero (0.010 - 0.016 = -0.006); Request treats that like
    // zero.
    if (_cooldown > 0.0f) _cooldown -= engine::Time::DeltaTime();
}

// Only answers and changes nothing: the caller has to follow with Begin, which restarts the
// cooldown.
bool Melee::Request() {
    return !_isAttacking && _cooldown <= 0.0f;
}

// Also closes a scan left open by an earlier swing; with _isScanning still set, the next BeginScan
// would return at its guard and keep the old receptors.
void Melee::Begin() {
    _isAttacking = true;
    _isScanning = false;
    _cooldown = Cooldown;
    if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
}

void Melee::End() {
    _isAttacking = false;
}

void Melee::BeginScan() {
    if (_isScanning) return;
    _isScanning = true;
    if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(true);
    // Receptors are remembered per window, so a second window in the same swing can hit the same
    // character again.
    _receptors.clear();
    for (IMeleeListener* listener : _listeners) listener->OnMeleeAttack();
}

void Melee::EndScan() {
    if (!_isScanning) return;
    if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
    _isScanning = false;
}

void Melee::Moment() {
    for (IMeleeListener* listener : _listeners) listener->OnMeleeMoment();
}

void Melee::OnTriggerEnter(engine::Collider& other) {
    if (!_isAttacking || !_isScanning) return;
    engine::Node* node = other.GetNode();
    CharacterMotor* motor = Character.Get();
    engine::Node* own = motor ? motor->GetNode() : nullptr;
    if (!node || node == own || BulletShield::Contains(node)) return;

    BodyPartHealth* part = BodyPartHealth::Get(node);
    CharacterHealth* behind = part ? part->Target() : nullptr;
    // Parts that share one health share one receptor: an arm and a torso entering in the same
    // window give a single hit.
    engine::Node* receptor = behind ? behind->GetNode() : node;
    if (std::any_of(_receptors.begin(), _receptors.end(),
                    [receptor](const engine::Handle<engine::Node>& seen) { return seen.Get() == receptor; }))
        return;
    Actor* holder = motor ? motor->Actor() : nullptr;
    if (part) {
        Actor* owner = part->Owner();
        if (owner && holder && owner->GroupId == holder->GroupId) return;
    }
    // Recorded only after the ally test, so ignored colliders leave no entry.
    _receptors.emplace_back(receptor);

    Hit hit;
    hit.Position = other.GetBounds().ClosestPoint(GetNode()->Position());
    // The normal points from the receptor back to the holder, or to the weapon when there is no
    // holder. Coinciding positions give a zero vector, since normalizing a zero length would
    // produce NaN.
    const glm::vec3 back = (own ? own->Position() : GetNode()->Position()) - receptor->Position();
    hit.Normal = glm::dot(back, back) > 0.0f ? glm::normalize(back) : glm::vec3(0.0f);
    hit.Damage = Damage;
    hit.AdditionFactor = 0.0f;
    hit.Attacker = own;
    // The target is the touched node, not the receptor, so a body part gets the message itself.
    hit.Target = node;
    hit.Type = HitTypeOf(Type);
    hit.ReactionDelay = DamageResponseWaitTime;
    hit.MeleeEffects = MeleeEffects();
    hit.Pow = 5.0f;
    hit.Radius = 5.0f;
    hit.IsExplosion = false;
    hit.IsAreaOfEffect = true;
    hit.WeaponPowerType = WeaponPowerType::None;
    if (holder && holder->ActorBuffManager)
        for (int id : holder->ActorBuffManager->GetAttachedBuffIds()) hit.BuffIds.push_back(id);
    node->SendMessage("OnHit", hit);
    for (IMeleeListener* listener : _listeners) listener->OnMeleeHit();
}

}  // namespace game
