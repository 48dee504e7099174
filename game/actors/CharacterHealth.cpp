/*
 * Turns hits, healing, added armour and regeneration into changes of a character's health and
 * armour, and reports them to handlers, the HUD and the motor. A hit comes in as the "OnTakenHit"
 * message and goes on to `Deal`. Life and death are the motor's to decide: this code asks it to
 * die or resurrect, and `OnDead` and `OnResurrect` set the `_isDead` flag that stops regeneration.
 * `checkChange` compares health with the last seen value, so handlers hear real differences. A map
 * from node to component, filled while components are enabled, serves the static lookups.
 */
#include "game/actors/CharacterHealth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/Mathf.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/IBattleWorld.h"
#include "game/hud/HitEnemyNumberHandler.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// Built on the first call, so it is ready whatever the order of static initialisation. It owns
// neither the nodes nor the components.
std::unordered_map<const engine::Node*, CharacterHealth*>& registry() {
    static std::unordered_map<const engine::Node*, CharacterHealth*> healths;
    return healths;
}

}  // namespace

CharacterHealth::CharacterHealth() {
    RegisterMessage("OnTakenHit", &CharacterHealth::OnTakenHit);
}

CharacterHealth* CharacterHealth::Get(const engine::Node* object) {
    auto found = registry().find(object);
    return found == registry().end() ? nullptr : found->second;
}

bool CharacterHealth::Contains(const engine::Node* object) {
    return registry().contains(object);
}

void CharacterHealth::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Health", Health);
    FieldReader::Read(fields, "MaxHealth", MaxHealth);
    FieldReader::Read(fields, "Armor", Armor);
    FieldReader::Read(fields, "MaxArmor", MaxArmor);
    FieldReader::Read(fields, "Regeneration", Regeneration);
    FieldReader::Read(fields, "DamageMultiplier", DamageMultiplier);
    FieldReader::Read(fields, "IsTakingDamage", IsTakingDamage);
    FieldReader::Read(fields, "IsRegisteringHits", IsRegisteringHits);
}

// Takes the present health as the last seen value, so the first check does not report a mere
// difference from the field's initial 100.
void CharacterHealth::Awake() {
    _motor = GetComponent<CharacterMotor>();
    _previousHealth = Health;
}

void CharacterHealth::OnEnable() {
    registry()[GetNode()] = this;
}

void CharacterHealth::OnDisable() {
    auto found = registry().find(GetNode());
    // The entry goes only if it still points here: another health component enabled on the same
    // node may have replaced it.
    if (found != registry().end() && found->second == this) registry().erase(found);
}

namespace {

constexpr float kEpsilon = engine::Mathf::Epsilon;

int Ceil(float value) {
    return static_cast<int>(std::ceil(value));
}

}  // namespace

void CharacterHealth::LateUpdate() {
    if (_isDead) return;
    // With `Regeneration` 5 and a frame of 0.02 s, health grows by 0.1. The clamp also brings down
    // health that stands above a lowered `MaxHealth`.
    Health = std::clamp(Health + Regeneration * GameHelper::deltaTime(), 0.0f, MaxHealth);
    checkChange();
}

Actor* CharacterHealth::Owner() const {
    CharacterMotor* motor = _motor.Get();
    return motor ? motor->Actor() : nullptr;
}

void CharacterHealth::OnTakenHit(const Hit& hit) {
    Deal(hit);
}

// The hit is taken by value because its damage is rewritten before it is passed to `Die`. Example:
// damage 20, multiplier 2 and addition 0.5 give 20 * 2 * 1.5 = 60; with armour 30 and health 100,
// armour ends at 0 and health at 70.
void CharacterHealth::Deal(Hit hit) {
    if (Health <= 0.0f || !IsTakingDamage || hit.IgnoreHitDamage) return;
    Actor* owner = Owner();
    const bool isPlayer = owner && owner->IsPlayer();
    const float damage = hit.Damage * DamageMultiplier * (1.0f + hit.AdditionFactor);
    if (isPlayer && damage > 0.0f && damage >= Armor && GameWorld::Instance)
        GameWorld::Instance->OnPlayerHurt(Armor > 0.0f);

    // Armour first: health takes only what exceeds the armour held before the hit.
    const float healthDamage = std::max(0.0f, damage - Armor);
    Armor = std::clamp(Armor - damage, 0.0f, MaxArmor);
    Health = std::clamp(Health - healthDamage, 0.0f, MaxHealth);
    // Handlers hear of zero health before the motor is asked to die.
    checkChange();

    CharacterMotor* motor = _motor.Get();
    if (Health <= 0.0f && motor) {
        // A player immune to death stays at 1 health, so `Changed` is raised twice for this hit:
        // with 0, then with 1.
        if (isPlayer && GameWorld::CurrentInfluences().BuffProperty->ImmuneDead) {
            Health = 1.0f;
            checkChange();
        } else {
            // `Die` receives the damage that got past the armour, not the raw damage of the hit.
            hit.Damage = healthDamage;
            motor->Die(hit);
        }
    }

    const bool isBoss = owner && owner->Info && owner->Info->IsBoss;
    if (isBoss)
        EventDispatcher::TriggerEvent(Texts::EventUpdateBossHp, static_cast<int>(Health),
                                      static_cast<int>(MaxHealth));

    if (!isPlayer) {
        if (healthDamage > 0.0f) showDamageNumber(hit, healthDamage);
    } else {
        EventDispatcher::TriggerEvent(Texts::EventOnHPLost);
        // The player's figures are rounded up, so 0.4 health is sent as 1; a boss's are cut to
        // whole points.
        EventDispatcher::TriggerEvent(Texts::EventUpdateHP, Ceil(Health), Ceil(MaxHealth));
        EventDispatcher::TriggerEvent(Texts::EventUpdateArmor, Ceil(Armor), Ceil(MaxArmor));
    }

    // Madness grows with the share of the maximum health lost (none for a character without health).
    if (owner && owner->IsSupportMadness && owner->IsAlive() && healthDamage > 0.0f && MaxHealth > 0.0f)
        owner->MadnessFraction += healthDamage / MaxHealth * owner->MadnessDamageRato;
}

void CharacterHealth::showDamageNumber(const Hit& hit, float damage) {
    GameWorld* world = GameWorld::Instance;
    if (!world || !world->HitEnemyNumberPrefab) return;
    const glm::vec3 position = GetNode()->Position() + glm::vec3(0.0f, 2.0f, 0.0f);
    engine::Node* number = GamePoolManager::Instance().Spawn(world->HitEnemyNumberPrefab, position,
                                                             glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!number) return;
    CharacterMotor* motor = _motor.Get();
    if (auto* handler = number->GetComponent<HitEnemyNumberHandler>())
        handler->Init(motor && motor->IsHeadShot(hit.Position), damage);
}

void CharacterHealth::Heal(float amount) {
    Health = std::clamp(Health + amount, 0.0f, MaxHealth);
    CharacterMotor* motor = _motor.Get();
    // Resurrection comes before the check below, which is held back while `_isDead` is set;
    // `OnResurrect` clears it.
    if (Health > kEpsilon && motor && !motor->IsAlive) motor->Resurrect();
    if (!_isDead) checkChange();
    Actor* owner = Owner();
    if (owner && owner->Info && owner->Info->IsBoss)
        EventDispatcher::TriggerEvent(Texts::EventUpdateBossHp, static_cast<int>(Health),
                                      static_cast<int>(MaxHealth));
    if (owner && owner->IsPlayer())
        EventDispatcher::TriggerEvent(Texts::EventUpdateHP, Ceil(Health), Ceil(MaxHealth));
}

void CharacterHealth::AddArmor(float amount) {
    Armor = std::clamp(Armor + amount, 0.0f, MaxArmor);
    CharacterMotor* motor = _motor.Get();
    if (Armor > kEpsilon && motor && !motor->IsAlive) motor->Resurrect();
    if (!_isDead) checkChange();
    Actor* owner = Owner();
    if (owner && owner->IsPlayer()) {
        // Health is sent as well because a resurrection by armour can raise it: `OnResurrect` sets
        // 0.001, which rounds up to 1.
        EventDispatcher::TriggerEvent(Texts::EventUpdateHP, Ceil(Health), Ceil(MaxHealth));
        EventDispatcher::TriggerEvent(Texts::EventUpdateArmor, Ceil(Armor), Ceil(MaxArmor));
    }
}

void CharacterHealth::OnDead() {
    const bool first = !_isDead;
    // The flag is set before `Died` is raised, so a handler sees `IsDead` true and a nested call
    // does not raise it again.
    _isDead = true;
    Health = 0.0f;
    if (first) Died.Invoke();
}

void CharacterHealth::OnResurrect() {
    _isDead = false;
    // `Deal` ignores hits at zero health, so a living character needs a little above it.
    if (Health <= kEpsilon) Health = 0.001f;
}

void CharacterHealth::checkChange() {
    if (Health == _previousHealth) return;
    // Stored before the call, so a handler that leads back here does not raise the same change
    // twice.
    _previousHealth = Health;
    Changed.Invoke(Health);
}

}  // namespace game
