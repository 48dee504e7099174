/*
 * Turns the player's saved talents, equipped items and battle buffs into the stat-modifier records
 * that the battle world holds. The talent and equipment rebuilds walk the profile, look up each
 * entry's definition, pass it to a per-kind switch and put the finished new record into the world.
 * Battle buffs work differently: InitBuffInfluenceData starts an empty record, and ApplyBuffReward
 * then changes a record in place, one reward at a time. Each rebuild replaces only its own record,
 * so the rebuilds do not depend on each other's order. Integer stats go through saturating
 * helpers, while float stats use plain arithmetic.
 */
#include "game/data/InfluenceRules.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "game/core/GameHelper.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/RewardInfo.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfo.h"
#include "game/data/profile/UserData.h"

namespace game {
namespace {

// The type of the talent's field picks the overload: integer stats come here and saturate instead
// of overflowing, float stats take the plain product below.
int Times(int perLevel, int level) {
    return GameHelper::SaturatingMul(perLevel, level);
}

float Times(float perLevel, int level) {
    return perLevel * static_cast<float>(level);
}

// Amounts pile up from several talents, items or rewards, so the sum saturates too; a plain += on
// an int could overflow, which is undefined behaviour.
void Add(int& value, int amount) {
    value = GameHelper::SaturatingAdd(value, amount);
}

// One trained talent at level l (above 0).
void ApplyTraining(TalentInfluenceData& r, const TalentInfo& t, int l) {
    // Shared by the four combined kinds below. It adds, so their attack and health stack with
    // those of other talents.
    const auto addAttackAndHp = [&] {
        Add(r.DefaultAttack, Times(t.Attack, l));
        Add(r.DefaultHp, Times(t.Hp, l));
    };
    switch (t.BuffType) {
        case BuffType::TrainingBasic:
            // Assigned, not added: this sets the amount that adding kinds visited later build on.
            // With Attack 10 at level 3 it becomes 30, and a later TrainingPower with Attack 5 at
            // level 2 raises it to 40. What a talent visited earlier put there is replaced, so the
            // order of TalentLevelDic matters.
            r.DefaultAttack = Times(t.Attack, l);
            r.DefaultHp = Times(t.Hp, l);
            break;
        case BuffType::TrainingHeavy:
            r.DefaultBulletInventory = Times(t.BulletInventory, l);
            // StudyGrenadeMax adds to this same field, so training has to be applied before study;
            // the other way round, this assignment would drop the studied amount.
            r.DefaultThrowProp = Times(t.ThrowPropLimit, l);
            break;
        case BuffType::TrainingWeapon:
            r.DefaultWeaponAttack = Times(t.TypeAttack, l);
            break;
        case BuffType::TrainingPhysical:
        case BuffType::TrainingGeneBody:
            Add(r.DefaultHp, Times(t.Hp, l));
            break;
        case BuffType::TrainingPower:
        case BuffType::TrainingGeneForce:
            Add(r.DefaultAttack, Times(t.Attack, l));
            break;
        case BuffType::TrainingLightWeapon:
            r.LightWeaponMasterMagSize = Times(t.TypeMagazineSize, l);
            r.LightWeaponMasterAttack = Times(t.TypeAttack, l);
            break;
        case BuffType::TrainingMiddleWeapon:
            r.MiddleWeaponCritDamage = Times(t.TypeCritDamage, l);
            r.MiddleWeaponMasterAttack = Times(t.TypeAttack, l);
            break;
        case BuffType::TrainingHeavyWeapon:
            r.HeavyWeaponCritDamage = Times(t.TypeCritDamage, l);
            r.HeavyWeaponMasterBulletInventory = Times(t.TypeBulletInventory, l);
            break;
        case BuffType::TrainingProtective:
            r.DamageReductionPercent = Times(t.DamageReduce, l);
            break;
        case BuffType::TrainingAccurate:
            r.DefaultWeaponStability = Times(t.WeaponStability, l);
            break;
        case BuffType::TrainingBest:
            addAttackAndHp();
            Add(r.DefaultBulletInventory, Times(t.BulletInventory, l));
            r.DefaultCritDamage = Times(t.CritDamage, l);
            break;
        case BuffType::TrainingHpAtk:
            addAttackAndHp();
            break;
        case BuffType::TrainingHpAtkCritPow:
            addAttackAndHp();
            r.DefaultCritDamage = Times(t.CritDamage, l);
            break;
        case BuffType::TrainingHpAtkDamageReduce:
            addAttackAndHp();
            r.DamageReductionPercent = Times(t.DamageReduce, l);
            break;
        // A kind without a case contributes nothing and raises no error, so a new training kind
        // needs its own case here.
        default:
            break;
    }
}

// One studied talent (level above 0); its amounts do not grow with the level.
void ApplyStudy(TalentInfluenceData& r, const TalentInfo& t, std::vector<int>& spawnBuffIds) {
    switch (t.BuffType) {
        case BuffType::Superiority:
            r.Superiority = true;
            break;
        case BuffType::StudyGrenadeMax:
            Add(r.DefaultThrowProp, t.Count);
            break;
        case BuffType::BattleDiamondFactor:
            r.BattleDiamondFactor += t.GrowPercent;
            break;
        case BuffType::DefaultDrone:
            // Each source adds one drone, but they share a single drone id: two such talents give
            // a count of 2 with the same id.
            Add(r.DefaultDroneCount, 1);
            r.DefaultDroneId = StaticDatas::DroneId;
            break;
        case BuffType::DroneAttackFactor:
            r.DroneAttackFactor += t.GrowPercent;
            break;
        case BuffType::BattleShopEnergyFactor:
            r.BattleShopEnergyFactor += t.GrowPercent;
            break;
        case BuffType::ThroughShield:
            r.ThroughShield = true;
            break;
        case BuffType::DamageFactorByTargetHp:
            r.DamageFactorByTargetHp += t.GrowPercent;
            break;
        case BuffType::StudyProp:
            r.StudyDoubleThrowProp = true;
            break;
        // For these three kinds Count holds a buff id, not an amount. The id goes to the spawn
        // list outside the record, where it stays when the record is replaced.
        case BuffType::StudyHp:
        case BuffType::StudySkill:
        case BuffType::StudyBattery:
            // The record is rebuilt after every purchase; the list must not grow with each rebuild.
            if (std::find(spawnBuffIds.begin(), spawnBuffIds.end(), t.Count) == spawnBuffIds.end())
                spawnBuffIds.push_back(t.Count);
            break;
        default:
            break;
    }
}

// One equipment buff of an equipped item.
void ApplyEquipBuff(EquipInfluenceData& r, const RewardInfo& b) {
    // A buff can carry both a flat Count and a GrowPercent. The first three stat kinds with a flat
    // part, such as MaxHP, use both, while the float-only kinds ignore Count.
    const float g = b.GrowPercent;
    switch (b.BuffType) {
        case BuffType::MaxHP:
            Add(r.Hp, b.Count);
            r.HpFactor += g;
            break;
        case BuffType::Attack:
            Add(r.Attack, b.Count);
            r.AttackFactor += g;
            break;
        case BuffType::CritPower:
            r.CritPower += g;
            break;
        case BuffType::HpAttackCritPowerArmor:
            // One percentage raises four stats at once; with g = 0.1, each of the four factors
            // grows by 0.1. Count is not used here.
            r.HpFactor += g;
            r.AttackFactor += g;
            r.CritPower += g;
            r.ArmorFactor += g;
            break;
        case BuffType::Armor:
            Add(r.Armor, b.Count);
            r.ArmorFactor += g;
            break;
        case BuffType::DamageReduction:
            r.DamageReduction += g;
            break;
        case BuffType::ThreeStarSkillAppearFactor:
            r.ThreeStarSkillAppearFactor += g;
            break;
        case BuffType::BattleDiamondFactor:
            r.BattleDiamondFactor += g;
            break;
        case BuffType::ThroughShield:
            // A switch rather than a sum: a second item with this buff changes nothing.
            r.ThroughShield = true;
            break;
        case BuffType::CoverToFireSpeed:
            r.AimSpeed += g;
            break;
        case BuffType::DefaultAmmo:
            r.DefaultAmmoFactor += g;
            break;
        case BuffType::DefaultDrone:
            Add(r.DefaultDroneCount, 1);
            r.DefaultDroneId = StaticDatas::DroneId;
            break;
        case BuffType::DroneAttackFactor:
            r.DroneAttackFactor += g;
            break;
        case BuffType::InvincibleInWaveSecond:
            r.InvincibleInWaveSecond += g;
            break;
        case BuffType::RecoverHpFactor:
            r.RecoverHPFactor += g;
            break;
        case BuffType::KillRecoverHP:
            r.KillRecoverHPFactor += g;
            break;
        case BuffType::BattleShopEnergyFactor:
            r.BattleShopEnergyFactor += g;
            break;
        case BuffType::AttackFactorBySelfHp:
            r.AttackFactorBySelfHp = true;
            break;
        case BuffType::DamageFactorByTargetHp:
            r.DamageFactorByTargetHp += g;
            break;
        case BuffType::MiddleHeavyWeaponDamageFactor:
            // Both weapon classes get the full percentage; it is not split between them.
            r.HeavyWeaponMasterDamageFactor += g;
            r.MiddleWeaponMasterDamageFactor += g;
            break;
        default:
            break;
    }
}

// The battle-buff kinds that switch one effect on for the rest of the battle.
constexpr std::pair<BuffType, bool EffectInfluenceData::*> kBuffSwitches[] = {
    {BuffType::InstantReloading, &EffectInfluenceData::InstantReloading},
    {BuffType::UnlimitedAmmo, &EffectInfluenceData::UnlimitedAmmo},
    {BuffType::FirstBullet, &EffectInfluenceData::FirstBullet},
    {BuffType::LastBullet, &EffectInfluenceData::LastBullet},
    {BuffType::Protect, &EffectInfluenceData::Protect},
    {BuffType::TimeIsCoin, &EffectInfluenceData::TimeIsCoin},
    {BuffType::CoinRadar, &EffectInfluenceData::CoinRadar},
    {BuffType::Wormhole, &EffectInfluenceData::Wormhole},
    {BuffType::TrackAnother, &EffectInfluenceData::TrackAnother},
    {BuffType::Boom, &EffectInfluenceData::Boom},
    {BuffType::Split, &EffectInfluenceData::Split},
    {BuffType::Through, &EffectInfluenceData::Through},
    {BuffType::TimeSlow, &EffectInfluenceData::TimeSlow},
    {BuffType::OneShotKill, &EffectInfluenceData::OneShotKill},
    {BuffType::Overdraft, &EffectInfluenceData::Overdraft},
    {BuffType::LifeSiphon, &EffectInfluenceData::LifeSiphon},
    {BuffType::ThroughShield, &EffectInfluenceData::ThroughShield},
    {BuffType::DroneDoubleAttack, &EffectInfluenceData::DroneDoubleAttack},
};

}  // namespace

// Returns true when the reward's kind is handled here, and false for a reward that is not a buff
// or a kind with no rule, in which case the record is untouched. Numeric effects stack with each
// call, so applying the same reward twice counts it twice.
bool InfluenceRules::ApplyBuffReward(EffectInfluenceData& r, const RewardInfo& reward) {
    if (reward.Type != RewardType::Buff) return false;
    const float g = reward.GrowPercent;
    switch (reward.BuffType) {
        case BuffType::Attack:
            Add(r.Attack, reward.Count);
            r.AttackFactor += g;
            return true;
        case BuffType::MoveSpeed:
            r.MoveSpeedFactor += g;
            return true;
        case BuffType::AttackSpeed:
            r.AttackSpeedFactor += g;
            return true;
        case BuffType::ReloadSpeed:
            r.ReloadSpeedFactor += g;
            return true;
        case BuffType::Damage:
            r.DamageFactor += g;
            return true;
        case BuffType::DamageReduction:
            r.DamageReductionPercent += g;
            return true;
        case BuffType::CoverToFireSpeed:
            r.AimSpeed += g;
            return true;
        case BuffType::DroneFastCD:
            // 1 - value shrinks by the factor (1 - g) with each reward.
            r.DroneReduceCD = (1.0f - g) * r.DroneReduceCD + g;
            return true;
        default:
            break;
    }
    // Reached only by kinds the switch did not handle. A new on/off effect needs just a row in the
    // table; taking it again still returns true, though the flag is already set.
    for (const auto& [kind, flag] : kBuffSwitches) {
        if (kind == reward.BuffType) {
            r.*flag = true;
            return true;
        }
    }
    return false;
}

// Starts from a default record, so calling this in mid-battle drops the buffs gathered so far.
void InfluenceRules::InitBuffInfluenceData(IBattleWorld& world, int bigMapIndex) {
    auto record = std::make_shared<EffectInfluenceData>();
    // Death immunity needs both map index 0 and the static switch; on other maps the switch has no
    // effect.
    record->ImmuneDead = bigMapIndex == 0 && StaticDatas::OpenGuideBattleImmuneDead;
    world.Influences().BuffProperty = std::move(record);
}

void InfluenceRules::ApplyTalentTraining(TalentInfluenceData& record) {
    for (const auto& [id, level] : UserData::TalentLevelDic) {
        // A talent at level 0 or below counts as not trained and is skipped before its definition
        // is looked up.
        if (level <= 0) continue;
        // A saved id without a definition is passed over, and the remaining talents still apply.
        if (auto talent = GameDataManager::GetTalentTrainingInfoById(id))
            ApplyTraining(record, *talent, level);
    }
}

// Fills two targets: the record, which is new on each rebuild, and the caller's list of buff ids,
// which keeps its earlier entries. The level only decides whether the talent counts.
void InfluenceRules::ApplyTalentStudy(TalentInfluenceData& record, std::vector<int>& spawnAttachedBuffIds) {
    for (const auto& [id, study] : UserData::TalentStudyDic) {
        if (study.Level <= 0) continue;
        if (auto talent = GameDataManager::GetTalentStudyInfoById(id))
            ApplyStudy(record, *talent, spawnAttachedBuffIds);
    }
}

void InfluenceRules::InitTalentInfluenceData(IBattleWorld& world) {
    BattleInfluences& influences = world.Influences();
    auto record = std::make_shared<TalentInfluenceData>();
    ApplyTalentTraining(*record);
    // Must follow ApplyTalentTraining, because studied throwables are added to a field that
    // training assigns.
    ApplyTalentStudy(*record, influences.SpawnAttachedBuffIds);
    influences.TalentProperty = std::move(record);
}

void InfluenceRules::InitEquipInfluenceData(IBattleWorld& world) {
    auto record = std::make_shared<EquipInfluenceData>();
    EquipInfluenceData& r = *record;
    for (const auto& equipped : UserData::EquipedEquipDic) {
        const EquipDynamicData& item = equipped.second;
        // The definition depends on both id and quality. Without a match the item gives neither
        // base stats nor buffs.
        const RoleEquipInfo* equip = GameDataManager::FindRoleEquip(item.EquipId, item.Quality);
        if (!equip) continue;
        const auto base = [&](EquipGrowFactorType kind) {
            return GameDataManager::GetEquipProperty(*equip, kind, item.Quality, item.Level);
        };
        // Converted to int per item, before the sum, so fractions are lost item by item: two items
        // of 10.6 add 20, not 21. The float stats below keep their fractions.
        Add(r.Hp, GameHelper::TruncToInt(base(EquipGrowFactorType::Hp)));
        Add(r.Attack, GameHelper::TruncToInt(base(EquipGrowFactorType::Attack)));
        r.CritPower += base(EquipGrowFactorType::CritPower);
        Add(r.Armor, GameHelper::TruncToInt(base(EquipGrowFactorType::Armor)));
        r.DamageReduction += base(EquipGrowFactorType::DamageReduction);
        r.ReloadSpeed += base(EquipGrowFactorType::ReloadSpeed);
        for (int buffId : equip->BuffId) {
            auto buff = GameDataManager::EquipBuffDic.find(buffId);
            // An unknown buff id or an empty table entry is skipped, while the item keeps its base
            // stats. A numeric buff found on two items is added twice.
            if (buff != GameDataManager::EquipBuffDic.end() && buff->second) ApplyEquipBuff(r, *buff->second);
        }
    }
    // Stored only after the loop, so the world never holds a half-summed record.
    world.Influences().EquipProperty = std::move(record);
}

void InfluenceRules::InitWeaponWidgetInfluenceData(IBattleWorld& world) {
    // Nothing is computed from the profile here; the record goes back to its defaults.
    world.Influences().WeaponWidgetProperty = std::make_shared<WeaponWidgetInfluenceData>();
}

}  // namespace game
