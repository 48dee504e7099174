#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/DataEnums.h"

namespace game {

/// A buff definition run by the per-actor buff engine.
class BuffData {
public:
    /// Buff id.
    int Id = 0;
    /// Name.
    std::string DisplayName;
    /// Description shown in the weapon information panel.
    std::string DisplayDesc;
    /// Events that fire the buff.
    std::vector<game::BuffTriggerEvent> TriggerEvents;
    /// Effect kind.
    game::BuffType AffectType{};
    /// Integer value of the effect (for some kinds an id).
    int AffectValue = 0;
    /// Fractional value of the effect.
    float AffectPercent = 1.0f;
    /// Kind whose current value the effect refers to.
    game::BuffType ReferenceType{};
    /// Seconds between ticks of a lasting buff.
    float Interval = 0.0f;
    /// Seconds the buff lasts.
    float Duration = 0.0f;
    /// Chance that a trigger fires it.
    float Prob = 1.0f;
    /// Effect objects shown while active.
    std::vector<std::string> EffectPaths;
    /// Effect objects shown when it ends.
    std::vector<std::string> ExitEffectPaths;
    /// Buffs attached with it and fired at its ticks.
    std::vector<int> AdditionalBuffIds;
    /// Events that end it.
    std::vector<game::BuffTriggerEvent> ExitEvents;
    /// What a summoning buff creates.
    game::SummonType SummonType{};
    /// Prop object to summon.
    std::string SummonPropPath;
    /// A passive buff that repeats.
    bool CyclePassiveBuff = false;
    /// The summoned actor is removed when the buff ends.
    bool DespawnSlaveOnExitSummonBuff = false;
    /// "EventOnRecoverCancelSkill" is raised when the buff ends.
    bool RecoverCancelSkillOnExit = false;
    /// An actor summoned by the buff is not made the forced target.
    bool DontChangeTarget = false;
};

/// Reads a BuffData by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BuffData& r);
/// Writes a BuffData as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BuffData& r);

}  // namespace game
