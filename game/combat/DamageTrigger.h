#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "game/combat/Hit.h"

namespace game {

/// How a `DamageTrigger` measures its damage.
enum class DamageType : int {
    /// A share of the entering character's maximum health.
    Relative = 0,
    /// A fixed amount.
    Constant = 1,
};

/// A trigger volume that damages each character entering it: the template's hit, with the damage
/// measured by `Type`, goes straight to the character's health (no hit reaction, no buffs, no message to
/// the motor), and `Sound` plays at the trigger. With `OnlyOnce` only the first character is damaged until
/// the trigger is enabled again.
///
/// Template fields: "Type" (0 Relative, 1 Constant), "Damage" (float, default 0.3: the share or the
/// amount), "OnlyOnce" (bool), "Sound" (clip resource path), "hit" (object: the hit's "Type" (`HitType`
/// number), "AdditionFactor", "ReactionDelay", "WeaponPowerType" (number), "IgnoreHitAnim",
/// "IgnoreHitDamage"; the others are set per entry).
class DamageTrigger : public engine::ComponentOf<DamageTrigger> {
public:
    DamageType Type = DamageType::Relative;
    float Damage = 0.3f;
    bool OnlyOnce = false;
    engine::AudioClipPtr Sound;
    /// The hits it deals start as this.
    game::Hit hit;

    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    bool WasTriggered() const { return _wasTriggered; }

private:
    bool _wasTriggered = false;
};

}  // namespace game
