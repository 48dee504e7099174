#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/Condition.h"

namespace game {

/// An active skill.
class ActiveSkillInfo {
public:
    /// Skill id.
    int Id = 0;
    /// Name.
    std::string Name;
    /// Icon path.
    std::string IconPath;
    /// Energy that makes one charge.
    int MaxEnergy = 0;
    /// Most charges held.
    int MaxCount = 1;
    /// Buffs fired when the skill is used.
    std::vector<int> BuffIds;
    /// Buff of a passive skill.
    int PassiveBuffId = 0;
    /// Works by itself and cannot be used by the player.
    bool IsPassive = false;
    /// Stays in use after use until the player cancels it.
    bool CanCancelSkill = false;
    /// Conditions that must all hold for the skill to be usable.
    std::vector<game::Condition> CanUseConditions;
};

/// Reads a ActiveSkillInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, ActiveSkillInfo& r);
/// Writes a ActiveSkillInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const ActiveSkillInfo& r);

}  // namespace game
