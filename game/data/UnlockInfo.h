#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/data/DataEnums.h"

namespace game {

/// One unlock condition of a secret mission.
class UnlockInfo {
public:
    /// What is compared.
    game::UnlockType UnlockType{};
    /// How it is compared.
    game::CompareType CompareType{};
    /// The value compared against.
    int ParamInt = 0;
};

/// Reads a UnlockInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, UnlockInfo& r);
/// Writes a UnlockInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const UnlockInfo& r);

}  // namespace game
