#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "game/data/DataEnums.h"

namespace game {

/// A map's special attack.
class SuperFireInfo {
public:
    /// Special-attack id.
    int Id = 0;
    /// Scene object placed when the battle is set up.
    std::string Path;
    /// Weapon record whose attack and effects a bombardment uses.
    int WeaponId = 0;
    /// Number of strike points of a bombardment.
    int AttackCount = 0;
    /// Sound played.
    std::string SoundPath;
    /// Bomb bombards, Summon summons.
    game::SuperFireType Type{};
};

/// Reads a SuperFireInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, SuperFireInfo& r);
/// Writes a SuperFireInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const SuperFireInfo& r);

}  // namespace game
