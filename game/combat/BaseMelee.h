#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/WeaponType.h"

namespace game {

class CharacterMotor;
class MeleeEffects;

/// Base of every melee weapon component: what the motor's melee animation drives. An attack runs
/// `Request` -> `Begin` -> (`BeginScan` ... `EndScan`)* with `Moment` -> `End`.
///
/// Template fields: "Type" (`WeaponType` 0-9: selects the hit type; a fist, 6, cannot block a machete),
/// "Damage" (float, default 20), "Cooldown" (seconds >= 0 between two attacks, default 0.5),
/// "DamageResponseWaitTime" (seconds >= 0, default 0: the hits' reaction delay).
class BaseMelee : public engine::Component {
public:
    game::WeaponType Type = game::WeaponType::Fist;
    float Damage = 20.0f;
    float Cooldown = 0.5f;
    float DamageResponseWaitTime = 0.0f;
    /// The motor that holds the weapon (set by the motor every frame); none when nobody holds it.
    ComponentHandle<CharacterMotor> Character;

    /// The weapon's effect component (its impact travels with the hits); the one on the weapon's object
    /// unless set.
    game::MeleeEffects* MeleeEffects() const;
    void SetMeleeEffects(game::MeleeEffects* effects);

    virtual ~BaseMelee() = default;
    void Load(const nlohmann::json& fields);

    /// True when an attack may start now.
    virtual bool Request() = 0;
    /// Starts an attack.
    virtual void Begin() = 0;
    /// Ends it.
    virtual void End() = 0;
    /// Opens the hit window.
    virtual void BeginScan() = 0;
    /// Closes it.
    virtual void EndScan() = 0;
    /// The swing's key moment.
    virtual void Moment() = 0;

protected:
    ComponentHandle<game::MeleeEffects> _meleeEffects;
    bool _meleeEffectsSet = false;
};

}  // namespace game
