#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "game/data/DataEnums.h"

namespace game {

/// A talent: trained level by level or studied over time.
class TalentInfo {
public:
    /// Training or Study.
    game::TalentType TalentType{};
    /// Talent id.
    int Id = 0;
    /// Name.
    std::string Name;
    /// Description.
    std::string Desc;
    /// Icon path.
    std::string Icon;
    /// What the talent changes.
    game::BuffType BuffType{};
    /// Count value used by some buff types.
    int Count = 0;
    /// Growth ratio of the level price; for study talents their effect amount.
    float GrowPercent = 0.0f;
    /// Maximum level.
    int MaxLevel = 0;
    /// Account level that unlocks it.
    int UnLockLevel = 0;
    /// HP per level.
    int Hp = 0;
    /// Attack per level.
    int Attack = 0;
    /// Reserve ammunition per level.
    int BulletInventory = 0;
    /// Throwable limit per level.
    int ThrowPropLimit = 0;
    /// Critical damage per level.
    float CritDamage = 0.0f;
    /// Damage reduction per level.
    float DamageReduce = 0.0f;
    /// Weapon stability per level.
    float WeaponStability = 0.0f;
    /// Attack per level for one weapon class.
    int TypeAttack = 0;
    /// Critical damage per level for one weapon class.
    float TypeCritDamage = 0.0f;
    /// Magazine size per level for one weapon class.
    int TypeMagazineSize = 0;
    /// Reserve ammunition per level for one weapon class.
    int TypeBulletInventory = 0;
    /// Base price of the level price formula.
    int DefaultPrice = 0;
    /// Study duration in seconds.
    double TotalTime = 0.0;
    /// The price grows by multiplication.
    bool UseMultiplyFormula = false;
    /// Hidden from the talent list.
    bool NoShowInLib = false;
    /// Localised description stored by the talent screen at run time.
    std::string locateDesc;
};

/// Reads a TalentInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, TalentInfo& r);
/// Writes a TalentInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const TalentInfo& r);

}  // namespace game
