#pragma once

namespace game {

/// The weight override of an offer reward or an enemy kind, owned by the table that holds it (the battle
/// world's `OverrideBattleShopRewardProbInfoDic` by reward id, `OverrideEnemySpawnProbInfoDic` by actor
/// id), filled by the intervention rules.
///
/// How it becomes a weight: an offer reads the final weight the level-up offer evaluation put into
/// `OverrideBattleShopRewardProbDic` (`GameWorld::OfferWeight`); an enemy kind of base weight `base`
/// reads `EnemyWeight` with the picks of its kind in the drawing routine's current series. Every drawing
/// routine uses these two, so a rule means the same wherever it is read.
struct OverrideProbInfo {
    /// Weight multiplier: base weight x (1 + MultiplyFactor).
    float MultiplyFactor = 0.0f;
    /// Weight addend.
    float PlusFactor = 0.0f;
    /// Fixed weight replacing the computed one when 0 or more; negative = unset.
    float AssignFactor = -1.0f;
    /// Enemy kinds only: once this many of the kind were picked its weight is 0; negative = no cap.
    int EnemyMaxCount = -1;

    /// The weight of an enemy kind of base weight base, picked times already in the current series: 0
    /// once a cap (0 or more) is reached; else a set `AssignFactor`; else base x (1 + `MultiplyFactor`) +
    /// `PlusFactor`, not clamped (a negative weight draws nothing).
    float EnemyWeight(float base, int picked) const {
        if (EnemyMaxCount >= 0 && picked >= EnemyMaxCount) return 0.0f;
        if (AssignFactor >= 0.0f) return AssignFactor;
        return base * (1.0f + MultiplyFactor) + PlusFactor;
    }
};

}  // namespace game
