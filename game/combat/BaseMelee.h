#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/WeaponType.h"

namespace game {

class CharacterMotor;

/// Base of every melee weapon component. So far it holds its kind and its holder; the strikes and
/// blocking come with the combat work.
///
/// Template fields: "Type" (`WeaponType` number; a fist, 6, cannot block a machete).
class BaseMelee : public engine::ComponentOf<BaseMelee> {
public:
    game::WeaponType Type = game::WeaponType::Fist;
    /// The motor that holds the weapon (set by the motor every frame); none when nobody holds it.
    ComponentHandle<CharacterMotor> Character;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
