#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "game/actors/CharacterEvent.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Node;
}

namespace game {

class Actor;
class CharacterMotor;
struct Hit;

/// A character's health and armour: receives "OnTakenHit" from its motor, takes the damage from the
/// armour and then from health, feeds the HUD events and asks the motor to die at zero health. Health
/// regenerates in the late update while the character lives. It mirrors the motor's life through the
/// health-listener calls. Enabled components are found by their object through `Get`.
///
/// Template fields: "Health", "MaxHealth" (hit points >= 0), "Armor", "MaxArmor" (>= 0), "Regeneration"
/// (health per second), "DamageMultiplier" (multiplies incoming damage), "IsTakingDamage" (false: hits do
/// nothing), "IsRegisteringHits" (kept for templates; nothing reads it).
class CharacterHealth : public engine::ComponentOf<CharacterHealth>, public ICharacterHealthListener {
public:
    /// Current hit points, within 0..MaxHealth.
    float Health = 100.0f;
    float MaxHealth = 100.0f;
    /// Current armour, within 0..MaxArmor.
    float Armor = 0.0f;
    float MaxArmor = 0.0f;
    /// Health regained per second while alive.
    float Regeneration = 0.0f;
    /// Multiplies incoming damage.
    float DamageMultiplier = 1.0f;
    /// When false `Deal` does nothing.
    bool IsTakingDamage = true;
    /// Kept for the templates; nothing reads it.
    bool IsRegisteringHits = true;

    /// Raised once when the component learns of the death.
    CharacterEvent<> Died;
    /// Raised with the new health whenever health differs from the last seen value.
    CharacterEvent<float> Changed;

    CharacterHealth();

    /// The enabled health component of a character object; null when none.
    static CharacterHealth* Get(const engine::Node* object);
    static bool Contains(const engine::Node* object);

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    /// The motor's actor; null without a motor.
    Actor* Owner() const;

    /// Receiver of "OnTakenHit": `Deal(hit)`.
    void OnTakenHit(const Hit& hit);
    /// Takes a hit's damage from armour, then health; kills at zero health.
    void Deal(Hit hit);
    /// Adds health (clamped); brings a dead character back when health ends above zero.
    void Heal(float amount);
    /// Adds armour (clamped); brings a dead character back when armour ends above zero.
    void AddArmor(float amount);

    void OnDead() override;
    void OnResurrect() override;

    bool IsDead() const { return _isDead; }

private:
    /// Raises `Changed` when health differs from the last seen value.
    void checkChange();
    /// A floating damage number from the world's template, 2 units above the character.
    void showDamageNumber(const Hit& hit, float damage);

    ComponentHandle<CharacterMotor> _motor;
    bool _isDead = false;
    float _previousHealth = 100.0f;
};

}  // namespace game
