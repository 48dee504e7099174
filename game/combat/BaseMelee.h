#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "game/combat/WeaponType.h"

namespace game {

/// Base of every melee weapon component. So far it holds its kind; the strikes, blocking and the holder
/// come with the combat work.
///
/// Template fields: "Type" (`WeaponType` number; a fist, 6, cannot block a machete).
class BaseMelee : public engine::ComponentOf<BaseMelee> {
public:
    game::WeaponType Type = game::WeaponType::Fist;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
