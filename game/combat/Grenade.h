#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A grenade object, such as the one carried in a hand of an AI character's template. So far it tells
/// its weapon id; arming and flight come with the combat work.
///
/// Template fields: "WeaponId" (the throwable's weapon id).
class Grenade : public engine::ComponentOf<Grenade> {
public:
    int WeaponId = 0;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
