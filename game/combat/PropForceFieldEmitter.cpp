/*
 * Runs a destructible shield emitter that makes its owner's motor invincible while it stands.
 * Start launches the rebirth routine, which refills health, enables the shield and grants the
 * invincibility after the birth clip. OnHit adds the player's bonuses and passes the hit to Deal,
 * which drains armour, then health, and starts the death routine at zero. Death shuts the motor
 * down and, after its clip, removes shield and invincibility. Update watches for the motor leaving
 * shutdown with the shield still off, and then starts rebirth again.
 */
#include "game/combat/PropForceFieldEmitter.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/CombatFields.h"
#include "game/hud/HitEnemyNumberHandler.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

constexpr const char* kType = "PropForceFieldEmitter";

}  // namespace

PropForceFieldEmitter::PropForceFieldEmitter() {
    // Binds the handler by name, so a node message called "OnHit" reaches it; the string must
    // match what senders use.
    RegisterMessage("OnHit", &PropForceFieldEmitter::OnHit);
}

void PropForceFieldEmitter::Load(const nlohmann::json& fields) {
    // The loaded Health lasts only until rebirth sets it to MaxHealth. Armor keeps its loaded
    // value, as rebirth does not refill it.
    CombatFields::AtLeast(fields, kType, "Health", Health, 0.0f);
    CombatFields::AtLeast(fields, kType, "MaxHealth", MaxHealth, 0.0f);
    CombatFields::AtLeast(fields, kType, "Armor", Armor, 0.0f);
    CombatFields::AtLeast(fields, kType, "MaxArmor", MaxArmor, 0.0f);
    CombatFields::Finite(fields, kType, "DamageMultiplier", DamageMultiplier);
    engine::FieldReader::Read(fields, "IsTakingDamage", IsTakingDamage);
    engine::FieldReader::Read(fields, "Owner", Owner);
    engine::FieldReader::Read(fields, "Emitter", Emitter);
    engine::FieldReader::Read(fields, "EmitterHole", EmitterHole);
    engine::FieldReader::Read(fields, "EmitterShield", EmitterShield);
    engine::FieldReader::Read(fields, "EmitterFX", EmitterFX);
    engine::FieldReader::Read(fields, "EmitterHP", EmitterHP);
    engine::FieldReader::Read(fields, "AnimBorn", AnimBorn);
    engine::FieldReader::Read(fields, "AnimIdle", AnimIdle);
    engine::FieldReader::Read(fields, "AnimDead", AnimDead);
}

void PropForceFieldEmitter::Start() {
    animPlayer = GetComponent<engine::Animation>();
    if (engine::Node* hp = EmitterHP.Get())
        emitterHPRenderer = hp->GetComponent<engine::ParticleSystemRenderer>();
    StartRoutine(rebirth());
}

float PropForceFieldEmitter::clipLength(const std::string& name) const {
    // A missing player or clip counts as length 0, so the birth and death routines still run to
    // their end without animation.
    if (!animPlayer) return 0.0f;
    const engine::AnimationState* state = animPlayer->GetState(name);
    return state ? state->Length() : 0.0f;
}

engine::Routine PropForceFieldEmitter::rebirth() {
    // Stays true across the birth clip and keeps Update from starting a second rebirth.
    reborn_ = true;
    Health = MaxHealth;
    if (engine::SphereCollider* shield = EmitterShield.Get()) shield->SetEnabled(true);
    if (animPlayer && animPlayer->GetState(AnimBorn)) animPlayer->Play(AnimBorn);
    co_await engine::WaitSeconds(clipLength(AnimBorn));
    if (animPlayer && animPlayer->GetState(AnimIdle)) animPlayer->PlayQueued(AnimIdle);
    if (engine::Node* fx = EmitterFX.Get()) fx->SetActive(true);
    // The owner is looked up after the wait, since it may have gone while the clip played.
    if (Actor* owner = Owner.Get())
        if (CharacterMotor* motor = owner->Motor()) {
            motor->SetIsShutdown(false);
            motor->IsInvincible = true;
        }
    alive_ = true;
    reborn_ = false;
    UpdateHP();
}

engine::Routine PropForceFieldEmitter::death() {
    alive_ = false;
    // Shutdown comes before the clip, while the shield and the invincibility last until the clip
    // has ended.
    if (Actor* owner = Owner.Get())
        if (CharacterMotor* motor = owner->Motor()) motor->SetIsShutdown(true);
    if (animPlayer && animPlayer->GetState(AnimDead)) animPlayer->Play(AnimDead);
    co_await engine::WaitSeconds(clipLength(AnimDead));
    // The disabled shield is what Update reads as a finished death, so rebirth cannot start while
    // the death clip plays.
    if (engine::SphereCollider* shield = EmitterShield.Get()) shield->SetEnabled(false);
    if (Actor* owner = Owner.Get())
        if (CharacterMotor* motor = owner->Motor()) motor->IsInvincible = false;
    if (engine::Node* fx = EmitterFX.Get()) fx->SetActive(false);
}

void PropForceFieldEmitter::Update() {
    Actor* owner = Owner.Get();
    const engine::SphereCollider* shield = EmitterShield.Get();
    const CharacterMotor* motor = owner ? owner->Motor() : nullptr;
    // Death leaves the motor shut down, so this passes only after something else clears that state
    // on a living owner. Without a shield collider it never passes.
    if (owner && owner->IsAlive() && shield && !shield->Enabled() && motor && !motor->IsShutdown() &&
        !reborn_)
        StartRoutine(rebirth());
}

bool PropForceFieldEmitter::IsHitEmitter(ProjectileScript*, glm::vec3& hitPoint) const {
    const engine::SphereCollider* hole = EmitterHole.Get();
    if (!hole) return false;
    const engine::Node* node = hole->GetNode();
    // The edge counts as inside: with a radius of 2, a point exactly 2 away is a hit. The radius
    // is used as stored, without the node's scale.
    if (glm::length(hitPoint - node->Position()) > hole->Radius()) return false;
    // On success the caller's point is moved to the emitter; on a miss it is left as it was.
    if (const engine::Node* emitter = Emitter.Get()) hitPoint = emitter->Position();
    return true;
}

void PropForceFieldEmitter::OnHit(Hit hit) {
    const GameWorld* world = GameWorld::Instance;
    const Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    if (player && hit.Attacker.Get() == player->GetNode()) {
        const BattleInfluences& influences = GameWorld::CurrentInfluences();
        // The hit was taken by value, so the bonuses stay out of the sender's copy, but Deal and
        // the attacker's notification both see them.
        hit.AdditionFactor += influences.BuffProperty->DamageFactor;
        // Health of exactly half gets no bonus. Below it the equipment and talent shares add up:
        // 0.1 and 0.2 raise the factor by 0.3.
        if (Health < MaxHealth * 0.5f) {
            if (influences.EquipProperty->DamageFactorByTargetHp > 0.0f)
                hit.AdditionFactor += influences.EquipProperty->DamageFactorByTargetHp;
            if (influences.TalentProperty->DamageFactorByTargetHp > 0.0f)
                hit.AdditionFactor += influences.TalentProperty->DamageFactorByTargetHp;
        }
        if (hit.WeaponPowerType == WeaponPowerType::Middle &&
            influences.EquipProperty->MiddleWeaponMasterDamageFactor > 0.0f)
            hit.AdditionFactor += influences.EquipProperty->MiddleWeaponMasterDamageFactor;
        if (hit.WeaponPowerType == WeaponPowerType::Heavy &&
            influences.EquipProperty->HeavyWeaponMasterDamageFactor > 0.0f)
            hit.AdditionFactor += influences.EquipProperty->HeavyWeaponMasterDamageFactor;
    }
    Deal(hit);
    // Sent even when Deal turned the hit away, for instance at zero health.
    if (engine::Node* attacker = hit.Attacker.Get()) attacker->SendMessage("NotifySuccessfulHit", hit);
}

void PropForceFieldEmitter::Deal(const Hit& hit) {
    // Once health is zero further hits stop here, so death starts once per life. The negated test
    // also rejects a NaN health.
    if (!(Health > 0.0f) || !IsTakingDamage || hit.IgnoreHitDamage) return;
    // The bonuses are summed before multiplying: 50 damage, a multiplier of 1 and a factor of 0.2
    // give 60.
    const float a = hit.Damage * DamageMultiplier * (hit.AdditionFactor + 1.0f);
    // Must be read before the clamp below. With 30 armour and a hit of 60, armour falls to 0 and
    // the other 30 comes off the health.
    const float armorBefore = Armor;
    Armor = std::clamp(Armor - a, 0.0f, MaxArmor);
    // The health loses what the armour did not hold before the hit.
    const float d = std::max(0.0f, a - armorBefore);
    Health = std::clamp(Health - d, 0.0f, MaxHealth);
    UpdateHP();
    if (Health <= 0.0f) StartRoutine(death());
    GameWorld* world = GameWorld::Instance;
    BattleManager* hub = BattleManager::Current.get();
    if (world && hub && world->HitEnemyNumberPrefab) {
        // The number appears 2 units above the emitter node, or above this node without one. It
        // shows the health part of the hit, so a hit fully held by armour shows 0.
        const engine::Node* at = Emitter.Get() ? Emitter.Get() : GetNode();
        engine::Node* number =
            hub->GameFxSpawner(world->HitEnemyNumberPrefab, at->Position() + glm::vec3(0.0f, 2.0f, 0.0f),
                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (number)
            if (auto* handler = number->GetComponent<HitEnemyNumberHandler>()) handler->Init(false, d);
    }
}

void PropForceFieldEmitter::UpdateHP() {
    engine::ParticleSystemRenderer* renderer = emitterHPRenderer.Get();
    engine::Material* material = renderer ? renderer->GetMaterial() : nullptr;
    if (!material) return;
    // The value rises as health falls: 25 of 100 gives 0.75. A MaxHealth of 0 gives 1 and avoids
    // the division.
    const float dissolve = MaxHealth > 0.0f ? std::clamp(1.0f - Health / MaxHealth, 0.0f, 1.0f) : 1.0f;
    material->SetFloat("_Dissolve", dissolve);
}

}  // namespace game
