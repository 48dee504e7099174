#pragma once

#include <vector>

namespace game {

class EffectInfluenceData;
class IBattleWorld;
class RewardInfo;
class TalentInfluenceData;

/// How the battle world fills its four stat-modifier records (`IBattleWorld::Influences`). Each Init
/// replaces its record by a new object, never resets one in place. ":=" in the rules below replaces a
/// value, "+=" adds to it; g is a record's `GrowPercent`, n its `Count`.
class InfluenceRules {
public:
    /// Adds what a Buff reward keeps for the rest of the battle to the battle-buff record, by its
    /// `BuffType`. True when the kind is one the record keeps; any other kind, or a reward that is not a
    /// Buff, changes nothing.
    static bool ApplyBuffReward(EffectInfluenceData& record, const RewardInfo& reward);
    /// A new, empty battle-buff record for a battle starting on a big map; on the tutorial map (index 0)
    /// the player cannot die when `StaticDatas::OpenGuideBattleImmuneDead` is set.
    static void InitBuffInfluenceData(IBattleWorld& world, int bigMapIndex);
    /// A new talent record from the profile: the trained talents (level above 0) in the order of
    /// `UserData::TalentLevelDic`, then the studied ones (level above 0). The studies that attach a buff
    /// to the player at spawn add it to `SpawnAttachedBuffIds` once.
    static void InitTalentInfluenceData(IBattleWorld& world);
    /// The training pass alone, into record: each trained talent's row by its `BuffType`.
    static void ApplyTalentTraining(TalentInfluenceData& record);
    /// The study pass alone, into record; buffs attached at spawn join spawnAttachedBuffIds once.
    static void ApplyTalentStudy(TalentInfluenceData& record, std::vector<int>& spawnAttachedBuffIds);
    /// A new equipment record from every equipped item whose record exists for its id and quality: its
    /// six base values, then its equipment buffs.
    static void InitEquipInfluenceData(IBattleWorld& world);
    /// A new, empty attachment record (nothing fills it).
    static void InitWeaponWidgetInfluenceData(IBattleWorld& world);
};

}  // namespace game
