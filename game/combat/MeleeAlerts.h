#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/IMeleeListener.h"

namespace game {

class Actor;
class BaseMelee;
class CharacterMotor;

/// A melee weapon's noise: hit windows, hits and key moments are broadcast as hostile, direct alerts from
/// the component's position, credited to the weapon holder's actor.
///
/// Template fields (alert ranges in world units; 0 or less sends nothing): "Attack" (default 0), "Hit"
/// (20), "Moment" (0).
class MeleeAlerts : public engine::ComponentOf<MeleeAlerts>, public IMeleeListener {
public:
    float Attack = 0.0f;
    float Hit = 20.0f;
    float Moment = 0.0f;

    void Load(const nlohmann::json& fields);
    void Awake() override;

    void OnMeleeAttack() override;
    void OnMeleeHit() override;
    void OnMeleeMoment() override;

private:
    void alert(float range);

    ComponentHandle<BaseMelee> _melee;
    ComponentHandle<CharacterMotor> _motor;
    ComponentHandle<game::Actor> _actor;
};

}  // namespace game
