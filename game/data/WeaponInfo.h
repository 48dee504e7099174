#pragma once

// Static data records are plain classes: one public field per JSON property, named like the property,
// with its constructor default in the declaration, and a from_json / to_json pair by property name
// (game/core/JsonRead.h). Tables keep each row once as std::vector<std::shared_ptr<T>> in table order,
// and dictionaries hold the same shared_ptr (DataDic: OrderedMap<int, std::shared_ptr<T>>), so a list
// and an index that name one row share it, like object references; a JSON null row reads as nullptr.
// Rows are read-only after loading; records nested inside a row are held by value.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/core/OrderedMap.h"
#include "game/data/DataEnums.h"
#include "game/data/WeaponWidgetSlot.h"

namespace game {

/// Design record of one weapon, a row of the weapon tables, with the formulas of its values at a grade and a
/// level.
class WeaponInfo {
public:
    /// Weapon id, the key of the weapon dictionary.
    int ID = 0;
    /// Icon sprite path.
    std::string IconPath;
    /// Skin texture path.
    std::string SkinPath;
    /// Weapon family.
    game::WeaponMasterType Type = game::WeaponMasterType::Pistol;
    /// Display name.
    std::string Name;
    /// Source text of the name, the localisation key.
    std::string CNName;
    /// Description.
    std::string Desc;
    /// Source text of the description, the localisation key.
    std::string CNDesc;
    /// Name of the weapon's object template under "Weapons/".
    std::string PrefabName;
    /// Hit effect on actors.
    std::string HitActorName;
    /// Hit effect on scenery.
    std::string HitSceneName;
    /// Lifetime in seconds of the actor hit effect.
    float HitActorLife = 2.0f;
    /// Lifetime in seconds of the scenery hit effect.
    float HitSceneLife = 2.0f;
    /// Crosshair id shown while the weapon is held.
    std::string CrossHair;
    /// Base attack before grade and level.
    int Attack = 0;
    /// Attack growth with the selected map index (explosive barrel).
    int LevelAttackGrow = 0;
    /// Aimed fire (kept for the tables).
    bool IsAimFire = true;
    /// Scoped weapon (kept for the tables).
    bool IsScope = false;
    /// Ammunition kind.
    game::BulletType BulletType = game::BulletType::Common;
    /// Magazine size at star 1.
    int MagazineSize = 0;
    /// Base magazine factor, raised by star buffs.
    float MagazineSizeFactor = 1.0f;
    /// Reserve ammunition.
    int BulletInventory = 0;
    /// Bullet speed (kept for the tables).
    float BulletSpeed = 0.0f;
    /// Reload time (kept for the tables).
    float ReloadTime = 0.0f;
    /// Muzzle effect name (kept for the tables).
    std::string MuzzleName;
    /// Explosion effect on hit.
    std::string HitExplodeName;
    /// Explosion radius.
    float ExplodeRadius = 0.0f;
    /// Explosion force.
    float ExplodeForce = 0.0f;
    /// Lifetime of the explosion effect.
    float HitExplodeLife = 2.0f;
    /// The projectile explodes on hit.
    bool ExplodeOnHit = false;
    /// Bullets per shot (kept for the tables).
    int BulletsPerShoot = 0;
    /// Map that unlocks it (kept for the tables).
    int UnlockInBigMap = 0;
    /// Homing projectile.
    bool CanTraceOther = false;
    /// Homing aims at the nearest enemy.
    bool TraceTarget = false;
    /// Never runs out of ammunition.
    bool UnlimitedAmmo = false;
    /// Hidden from the weapon library; its level is always 1.
    bool NoShowInLib = false;
    /// Ballistic spread at star 1.
    float BallisticOffset = 0.0f;
    /// Attachment slots.
    std::vector<game::WeaponWidgetSlot> SlotInfos;
    /// Scale of ammunition rewards for this weapon.
    float BuffAmmoScale = 1.0f;
    /// Buff ids carried by the weapon.
    std::vector<int> BuffIds;
    /// Maximum count of a throwable weapon.
    int ThrowItemMaxCount = 0;
    /// OR of the Features bits, built when the table is loaded.
    int FeatureMask = 0;
    /// Special behaviours.
    std::vector<game::WeaponFeatureType> Features;
    /// Hits of this weapon do not reduce health.
    bool IgnoreHitDamage = false;
    /// Weapon class and battle slot: 0 light, 1 middle, 2 heavy.
    int SlotLimit = 0;
    /// Icon of a throwable.
    std::string GrenadeIconPath;
    /// Choosing it again in battle never levels up the slot weapon.
    bool DisableCombine = false;
    /// Star (1..5) to the buff ids unlocked at that star.
    OrderedMap<int, std::vector<int>> WeaponStarBuffsDic;
    /// Star to the attachment id unlocked at that star.
    OrderedMap<int, int> WeaponStarWidgetsDic;
    /// Grade; raises the attack exponentially.
    int Grade = 0;

    /// The localised name (the source text when no translation is known).
    std::string RealName() const;
    /// The localised description (the source text when no translation is known).
    std::string RealDesc() const;

    /// Attack at the weapon's grade: ceil(WeaponGradeAttackFactor ^ Grade * Attack).
    int GetGradeAttack() const;
    /// Attack at a level (the player's level of this weapon unless useAssignLevel).
    int GetLevelAttack(bool useAssignLevel, int assignLevel) const;
    /// Magazine factor at a level: MagazineSizeFactor plus the star buffs reached.
    float GetBuffMagazineSizeFactor(bool useAssignLevel, int assignLevel) const;
    /// Magazine size at a level.
    int GetLevelMagazineSize(bool useAssignLevel, int assignLevel) const;
    /// Reload speed factor at a level (1 at star 1, 2 at star 5).
    float GetLevelReloadSpeed(bool useAssignLevel, int assignLevel) const;
    /// Ballistic spread at a level.
    float GetLevelBallisticOffset(bool useAssignLevel, int assignLevel) const;
    /// Coin price of reaching a level (the next one unless useAssignLevel).
    int GetLevelUpPrice(bool useAssignLevel, int assignLevel) const;

private:
    int LevelOf(bool useAssignLevel, int assignLevel) const;
};

/// Reads a WeaponInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, WeaponInfo& r);
/// Writes a WeaponInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const WeaponInfo& r);

}  // namespace game
