#pragma once

namespace game {

/// The weight override of an offer reward or an enemy kind, owned by the table that holds it. Every reader
/// turns it into a weight by one rule: a kind picked `EnemyMaxCount` times or more (when that is not
/// negative) weighs 0; else a set `AssignFactor` (0 or more) is the weight; else base x (1 +
/// `MultiplyFactor`) + `PlusFactor`, not clamped.
struct OverrideProbInfo {
    /// Weight multiplier: base weight x (1 + MultiplyFactor).
    float MultiplyFactor = 0.0f;
    /// Weight addend.
    float PlusFactor = 0.0f;
    /// Fixed weight replacing the computed one when 0 or more; negative = unset.
    float AssignFactor = -1.0f;
    /// Enemy kinds only: once this many of the kind were picked its weight is 0; negative = no cap.
    int EnemyMaxCount = -1;
};

}  // namespace game
