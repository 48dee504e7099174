#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// Where the first weapon pick-up of a battle comes from: a node of a battle scene that, once the battle
/// has started and the player stands at the zone's entry, lays a pick-up of a weapon the player owns
/// beside the player (`Offset` from the entry anchor, in its axes). The weapon is the first of
/// `UserData::UnlockedWeaponIds` other than the chosen one that has a pick-up template; with none, no
/// pick-up is laid. It lays one pick-up per battle scene load; the pick-up then lives by its own rules
/// (collectable after 0.5 s, gone at 10 s). Only owned weapons are laid, since the swap itself tests no
/// ownership.
///
/// Template fields: "Offset" (vec3; [0, 0, 2]: two units ahead of the entry).
class FirstWeaponPickup : public engine::ComponentOf<FirstWeaponPickup> {
public:
    glm::vec3 Offset{0.0f, 0.0f, 2.0f};
    /// The pick-up was laid (or there was nothing to lay) in this battle.
    bool armed = false;

    void Load(const nlohmann::json& fields);
    /// Lays the pick-up on the first frame of a running battle with a player.
    void Update() override;

    /// The weapon a pick-up would carry now: the first owned weapon other than the chosen one with a
    /// pick-up template; 0 when there is none.
    static int ChooseWeapon();
    /// Lays the pick-up now; null when there is no weapon to lay.
    engine::Node* Arm();
};

}  // namespace game
