/*
 * Binds a weapon row to JSON and computes its attack, magazine, reload, spread and price for a
 * level. LevelOf chooses between a level given by the caller and the player's own, and
 * CalculateStarByLevel turns that level into stars, on which the level formulas depend. The grade
 * is applied first, in GetGradeAttack, whose result feeds both the level attack and the price.
 * Nothing is cached, so each call works from the current row, StaticDatas and profile.
 */
#include "game/data/WeaponInfo.h"

#include "game/core/GameHelper.h"
#include "game/core/JsonRead.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"

namespace game {
namespace {

// The keys are the property names of the weapon tables, so renaming a member must not change its
// string.
template <class Io, class R>
void Fields(Io& io, R& r) {
    io("ID", r.ID);
    io("IconPath", r.IconPath);
    io("SkinPath", r.SkinPath);
    io("Type", r.Type);
    io("Name", r.Name);
    io("CNName", r.CNName);
    io("Desc", r.Desc);
    io("CNDesc", r.CNDesc);
    io("PrefabName", r.PrefabName);
    io("HitActorName", r.HitActorName);
    io("HitSceneName", r.HitSceneName);
    io("HitActorLife", r.HitActorLife);
    io("HitSceneLife", r.HitSceneLife);
    io("CrossHair", r.CrossHair);
    io("Attack", r.Attack);
    io("LevelAttackGrow", r.LevelAttackGrow);
    io("IsAimFire", r.IsAimFire);
    io("IsScope", r.IsScope);
    io("BulletType", r.BulletType);
    io("MagazineSize", r.MagazineSize);
    io("MagazineSizeFactor", r.MagazineSizeFactor);
    io("BulletInventory", r.BulletInventory);
    io("BulletSpeed", r.BulletSpeed);
    io("ReloadTime", r.ReloadTime);
    io("MuzzleName", r.MuzzleName);
    io("HitExplodeName", r.HitExplodeName);
    io("ExplodeRadius", r.ExplodeRadius);
    io("ExplodeForce", r.ExplodeForce);
    io("HitExplodeLife", r.HitExplodeLife);
    io("ExplodeOnHit", r.ExplodeOnHit);
    io("BulletsPerShoot", r.BulletsPerShoot);
    io("UnlockInBigMap", r.UnlockInBigMap);
    io("CanTraceOther", r.CanTraceOther);
    io("TraceTarget", r.TraceTarget);
    io("UnlimitedAmmo", r.UnlimitedAmmo);
    io("NoShowInLib", r.NoShowInLib);
    io("BallisticOffset", r.BallisticOffset);
    io("SlotInfos", r.SlotInfos);
    io("BuffAmmoScale", r.BuffAmmoScale);
    io("BuffIds", r.BuffIds);
    io("ThrowItemMaxCount", r.ThrowItemMaxCount);
    io("FeatureMask", r.FeatureMask);
    io("Features", r.Features);
    io("IgnoreHitDamage", r.IgnoreHitDamage);
    io("SlotLimit", r.SlotLimit);
    io("GrenadeIconPath", r.GrenadeIconPath);
    io("DisableCombine", r.DisableCombine);
    io("WeaponStarBuffsDic", r.WeaponStarBuffsDic);
    io("WeaponStarWidgetsDic", r.WeaponStarWidgetsDic);
    io("Grade", r.Grade);
}

}  // namespace

REDOUBT_JSON_BINDING(WeaponInfo)

namespace {

int StarThresholdCount() {
    return static_cast<int>(StaticDatas::WeaponLevelStarLibrary.size());
}

// Stars of a level as attack and price count them: one more at the maximum level.
int StarsWithMaxStep(int level) {
    // Only the exact maximum level earns the extra star; an assigned level above it does not.
    return GameDataManager::CalculateStarByLevel(level) + (level == StaticDatas::WeaponLevelMax ? 1 : 0);
}

// 1 / (N - 1) as the per-star step of magazine and reload; 0 when there is a single threshold.
float StarStep() {
    const int divisor = StarThresholdCount() - 1;
    // Five thresholds give 1 / 4 = 0.25, so the fifth star, four steps above the first, adds
    // exactly 1. The test avoids dividing by zero when there is one threshold.
    return divisor == 0 ? 0.0f : 1.0f / static_cast<float>(divisor);
}

}  // namespace

std::string WeaponInfo::RealName() const {
    return GameDataManager::GetText(CNName);
}

std::string WeaponInfo::RealDesc() const {
    return GameDataManager::GetText(CNDesc);
}

// An assigned level is used as it is, without clamping.
int WeaponInfo::LevelOf(bool useAssignLevel, int assignLevel) const {
    return useAssignLevel ? assignLevel : UserData::GetWeaponLevel(ID);
}

int WeaponInfo::GetGradeAttack() const {
    // Grade 0 makes the factor 1 and leaves the base attack unchanged.
    const float factor = GameHelper::PowF(StaticDatas::WeaponGradeAttackFactor, static_cast<float>(Grade));
    return GameHelper::CeilToInt(factor * static_cast<float>(Attack));
}

int WeaponInfo::GetLevelAttack(bool useAssignLevel, int assignLevel) const {
    const int level = LevelOf(useAssignLevel, assignLevel);
    int attack = GetGradeAttack();
    // Growth compounds level by level, each with the stars of that level, and is rounded up every
    // time, so a single power would give other numbers. From 100 with one star at levels 2 and 3,
    // the attack becomes 101.5, rounded to 102, then 103.53, rounded to 104. Levels below 2 return
    // the grade attack.
    for (int l = 2; l <= level; ++l) {
        const float rate = static_cast<float>(StarsWithMaxStep(l)) * 0.015f + 1.0f;
        attack = GameHelper::CeilToInt(rate * static_cast<float>(attack));
    }
    return attack;
}

float WeaponInfo::GetBuffMagazineSizeFactor(bool useAssignLevel, int assignLevel) const {
    const int stars = GameDataManager::CalculateStarByLevel(LevelOf(useAssignLevel, assignLevel));
    float factor = MagazineSizeFactor;
    // Star buffs add up: at star 3 the buffs of stars 1, 2 and 3 all count. Stars without an entry
    // and buff ids without a row are skipped.
    for (int k = 1; k <= StarThresholdCount() && k <= stars; ++k) {
        auto buffs = WeaponStarBuffsDic.find(k);
        if (buffs == WeaponStarBuffsDic.end()) continue;
        for (int buffId : buffs->second) {
            auto it = GameDataManager::BuffDataDic.find(buffId);
            if (it == GameDataManager::BuffDataDic.end() || !it->second) continue;
            // Buffs of other kinds are ignored here; a matching AffectPercent of 0.2 raises a
            // factor of 1.0 to 1.2.
            if (it->second->AffectType == BuffType::WeaponBuffMagazineSizeFactor)
                factor += it->second->AffectPercent;
        }
    }
    return factor;
}

int WeaponInfo::GetLevelMagazineSize(bool useAssignLevel, int assignLevel) const {
    const int stars = GameDataManager::CalculateStarByLevel(LevelOf(useAssignLevel, assignLevel));
    // Multiplying before the star step is applied means rounding down happens only once. With five
    // thresholds, a magazine of 30 at star 3 gives 2 * 30 = 60, then 0.25 * 60 = 15, so 45 in all.
    // The saturating helpers keep extreme values from overflowing.
    const int grown = GameHelper::SaturatingMul(stars - 1, MagazineSize);
    return GameHelper::SaturatingAdd(MagazineSize,
                                     GameHelper::FloorToInt(StarStep() * static_cast<float>(grown)));
}

float WeaponInfo::GetLevelReloadSpeed(bool useAssignLevel, int assignLevel) const {
    const int stars = GameDataManager::CalculateStarByLevel(LevelOf(useAssignLevel, assignLevel));
    // With five thresholds, star 3 gives 0.25 * 2 + 1 = 1.5.
    return StarStep() * static_cast<float>(stars - 1) + 1.0f;
}

float WeaponInfo::GetLevelBallisticOffset(bool useAssignLevel, int assignLevel) const {
    const int stars = GameDataManager::CalculateStarByLevel(LevelOf(useAssignLevel, assignLevel));
    // Each star after the first leaves three quarters of the spread: an offset of 2.0 at star 3
    // becomes 2.0 * 0.5625 = 1.125.
    return BallisticOffset * GameHelper::PowF(0.75f, static_cast<float>(stars - 1));
}

int WeaponInfo::GetLevelUpPrice(bool useAssignLevel, int assignLevel) const {
    // The level here is the one being bought, hence the + 1 on the player's own level.
    int level = useAssignLevel ? assignLevel : UserData::GetWeaponLevel(ID) + 1;
    if (level < 1) level = 1;
    // Level 1 costs nothing.
    if (level < 2) return 0;
    const float stars = static_cast<float>(StarsWithMaxStep(level));
    const float grade = static_cast<float>(GetGradeAttack());
    // With a grade attack of 100 and one star, level 2 costs 100 / 5 * 1 * 1 + 100 = 120 and level
    // 3 costs 140.
    return GameHelper::CeilToInt(grade / 5.0f * static_cast<float>(level - 1) * stars + grade);
}

}  // namespace game
