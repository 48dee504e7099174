// The battle's odds controller: the intervention rules of the data table, evaluated at the four moments
// of a battle, fill the offer and enemy weight overrides, grant silent rewards and favour the weapons the
// player has newly unlocked. Rules are read in place and the tables are reused, so an evaluation
// allocates nothing once they have held their entries.

#include <algorithm>
#include <memory>
#include <string_view>

#include "game/actors/Actor.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/core/GameHelper.h"
#include "game/data/BattleIntervene.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/GameDataManager.h"
#include "game/data/RewardInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"
#include "game/world/ZoneTemplateInfo.h"

namespace game {

namespace {

/// The numeric form of a condition: the measure on the left.
bool Compare(const Condition& condition, float measure) {
    return GameHelper::DoCompareByType(condition.CompareType, measure, condition.CompareCount);
}

const RewardInfo* FindLevelUpReward(int id) {
    auto found = GameDataManager::LevelUpRewardDic.find(id);
    return found == GameDataManager::LevelUpRewardDic.end() ? nullptr : found->second.get();
}

/// The game's gun in a slot; none for an empty slot, a slot whose weapon has no gun (a melee weapon) or
/// a gun without a magazine.
const Gun* SlotGun(const WeaponDescription& slot) {
    return dynamic_cast<const Gun*>(slot.Gun());
}

/// A gun whose ammunition runs out: its weapon record does not make it unlimited.
bool HasLimitedAmmo(const Gun& gun) {
    const std::shared_ptr<const WeaponInfo> info = gun.WeaponInfo();
    return !info || !info->UnlimitedAmmo;
}

/// The area name of a zone: its `AFName` up to the first "F"; empty when there is no "F" (no area name).
std::string_view AreaName(const ZoneTemplateInfo& zone) {
    const std::string_view name = zone.AFName;
    const size_t f = name.find('F');
    return f == std::string_view::npos ? std::string_view() : name.substr(0, f);
}

/// A silent reward goes through the reward application outside playback, its out flags dropped (a silent
/// reward opens no panel the player would answer).
void ApplySilentReward(const RewardInfo& reward) {
    bool waitingForChooseSlot = false;
    bool gambler = false;
    bool waitingForWeaponLevelUp = false;
    GameHelper::DoBuffRweward(reward, waitingForChooseSlot, gambler, waitingForWeaponLevelUp, false);
}

/// For an enemy kind's fixed weight and cap: the smaller of two set values (0 or more), a new set value
/// over an unset one, else the stored one.
template <typename T>
T SmallerSet(T stored, T incoming) {
    if (incoming < T(0)) return stored;
    if (stored < T(0)) return incoming;
    return std::min(stored, incoming);
}

/// One condition of a rule, measured on the battle world and its player.
bool ConditionHolds(const GameWorld& world, const Actor& player, const Condition& c) {
    const CharacterInventory* inventory = player.Inventory.Get();
    const GameMenu* menu = GameMenu::Instance;
    switch (c.CompleteType) {
        case InterveneTriggerType::HpPercent:
            return Compare(c, player.HealthFraction());
        case InterveneTriggerType::HpAbsoluteValue:
            return Compare(c, player.Health());
        case InterveneTriggerType::CurrentBigMapId:
            return menu && menu->CurrentBigMapInfo &&
                   Compare(c, static_cast<float>(menu->CurrentBigMapInfo->Id));
        case InterveneTriggerType::CurrentWave:
            return menu && Compare(c, static_cast<float>(menu->CurrentSubLevel));
        case InterveneTriggerType::AllWeaponAmmo: {
            if (!inventory) return false;
            bool any = false;
            float total = 0.0f;
            for (const auto& [slotId, slot] : inventory->WeaponDic) {
                const Gun* gun = SlotGun(slot);
                if (!gun || !HasLimitedAmmo(*gun)) continue;
                any = true;
                total += static_cast<float>(gun->LoadedBullets) + static_cast<float>(gun->BulletInventory);
            }
            return any && Compare(c, total);
        }
        case InterveneTriggerType::AnyWeaponAmmoPercent: {
            if (!inventory) return false;
            for (const auto& [slotId, slot] : inventory->WeaponDic) {
                const Gun* gun = SlotGun(slot);
                if (!gun || !HasLimitedAmmo(*gun)) continue;
                const float most =
                    static_cast<float>(gun->GetMaxInventory()) + static_cast<float>(gun->MagazineSize);
                // A gun that can hold nothing has no share of ammunition to compare.
                if (most == 0.0f) continue;
                const float held =
                    static_cast<float>(gun->LoadedBullets) + static_cast<float>(gun->BulletInventory);
                if (Compare(c, held / most)) return true;
            }
            return false;
        }
        case InterveneTriggerType::SelectedWeaponTimes:
            return Compare(c, static_cast<float>(world.SelectedWeaponTimes));
        case InterveneTriggerType::ReliveTimes:
            return Compare(c, static_cast<float>(world.ReliveTimes));
        case InterveneTriggerType::SelectedSkillOneIdTimes: {
            auto found = world.SelectedRewardCountDic.find(c.CompareId);
            return Compare(
                c, found == world.SelectedRewardCountDic.end() ? 0.0f : static_cast<float>(found->second));
        }
        case InterveneTriggerType::BattleShopVideoTimes:
            return Compare(c, static_cast<float>(world.BattleShopVideoBuyTimes));
        case InterveneTriggerType::ContinuousDeathTimes:
            return Compare(c, static_cast<float>(UserData::ContinuousDeathTimes));
        case InterveneTriggerType::HitByExplosiveEnemyTimes:
            return Compare(c, static_cast<float>(world.HitByExplosiveEnemyTimes));
        case InterveneTriggerType::AnySlotWeaponId: {
            if (!inventory) return false;
            for (const auto& [slotId, slot] : inventory->WeaponDic) {
                const BaseGun* gun = slot.Gun();
                if (gun && std::find(c.CompareParams.begin(), c.CompareParams.end(), gun->WeaponId) !=
                               c.CompareParams.end())
                    return true;
            }
            return false;
        }
        case InterveneTriggerType::BattleShopBuyTimes:
            return Compare(c, static_cast<float>(world.BattleShopBuyTimes));
        case InterveneTriggerType::TalentLevelMoreThanOthers: {
            auto own = UserData::TalentLevelDic.find(c.CompareId);
            if (own == UserData::TalentLevelDic.end()) return false;
            for (int other : c.CompareParams) {
                auto found = UserData::TalentLevelDic.find(other);
                const int level = found == UserData::TalentLevelDic.end() ? 0 : found->second;
                if (own->second <= level) return false;
            }
            return true;
        }
        case InterveneTriggerType::TalentLevel:
        case InterveneTriggerType::AreaNameA: {
            // Both kinds compare the current zone's area name (the talent level was never measured).
            const size_t index =
                world.IsInReplacedSmallBossArea ? 0 : static_cast<size_t>(std::max(world.StartZone, 0));
            if (index >= world.CurrentTemplateInfos.size() || !world.CurrentTemplateInfos[index])
                return false;
            const std::string_view area = AreaName(*world.CurrentTemplateInfos[index]);
            return !area.empty() &&
                   GameHelper::DoCompareByType(c.CompareType, area, std::string_view(c.CompareStr));
        }
        case InterveneTriggerType::NewWeaponNoBattleCount:
            return Compare(c, static_cast<float>(UserData::NewWeaponNoBattleIds.size()));
        case InterveneTriggerType::DroneCount:
            return Compare(c, static_cast<float>(world.DroneCount));
        case InterveneTriggerType::PassWaveRemainderOfThree:
        case InterveneTriggerType::NoHpLostWaveRemainderOfTen:
        case InterveneTriggerType::GrandTotalHeadShotNumber:
            return true;
        case InterveneTriggerType::EmptySlotId: {
            // A slot whose weapon has no gun counts as empty.
            if (!inventory) return true;
            auto found = inventory->WeaponDic.find(c.CompareId);
            return found == inventory->WeaponDic.end() || found->second.Gun() == nullptr;
        }
    }
    // A kind the game does not know leaves the rule's outcome to its other conditions.
    return true;
}

/// One effect of a rule that fired.
void ApplyIntervention(GameWorld& world, const InterveneReward& effect) {
    switch (effect.RewardType) {
        case RewardType::BattleShopRewardProb: {
            OverrideProbInfo& o = world.OverrideBattleShopRewardProbInfoDic[effect.RewardId];
            o.MultiplyFactor += effect.InterveneMultiplyFactor;
            if (const RewardInfo* reward = FindLevelUpReward(effect.RewardId);
                reward && reward->Type == RewardType::Buff && reward->Star == 3) {
                const float factor = world.influences.EquipProperty
                                         ? world.influences.EquipProperty->ThreeStarSkillAppearFactor
                                         : 0.0f;
                o.MultiplyFactor *= 1.0f + factor;
            }
            o.PlusFactor += effect.IntervenePlusFactor;
            o.AssignFactor = std::max(o.AssignFactor, effect.InterveneAssignFactor);
            return;
        }
        case RewardType::EnemySpawnProb: {
            OverrideProbInfo& o = world.OverrideEnemySpawnProbInfoDic[effect.RewardId];
            o.MultiplyFactor += effect.InterveneMultiplyFactor;
            o.PlusFactor += effect.IntervenePlusFactor;
            o.AssignFactor = SmallerSet(o.AssignFactor, effect.InterveneAssignFactor);
            o.EnemyMaxCount = SmallerSet(o.EnemyMaxCount, effect.EnemyMaxCount);
            return;
        }
        case RewardType::AddSkillSilent: {
            auto found = GameDataManager::LevelUpRewardDic.find(effect.RewardId);
            if (found != GameDataManager::LevelUpRewardDic.end() && found->second)
                ApplySilentReward(*found->second);
            return;
        }
        case RewardType::BattleShopNewWeaponProb: {
            if (UserData::NewWeaponNoBattleIds.empty()) return;
            if (const auto& rewards = GameDataManager::LevelUpRewards()) {
                for (int weaponId : UserData::NewWeaponNoBattleIds)
                    for (const std::shared_ptr<RewardInfo>& reward : *rewards)
                        if (reward && reward->Type == RewardType::Weapon && reward->WeaponId == weaponId)
                            world.OverrideBattleShopRewardProbInfoDic[reward->Id].AssignFactor =
                                effect.InterveneAssignFactor;
            }
            UserData::NewWeaponNoBattleIds.clear();
            UserData::SaveUserData();
            return;
        }
        default:
            // Other kinds are no intervention.
            return;
    }
}

}  // namespace

void GameWorld::RefreshBattleShopRewardProb(AcceptType acceptType) {
    if (acceptType == AcceptType::ShowSkill) {
        OverrideBattleShopRewardProbInfoDic.clear();
        OverrideBattleShopRewardProbDic.clear();
    } else if (acceptType == AcceptType::WaveEnemySpawn) {
        OverrideEnemySpawnProbInfoDic.clear();
    }
    Actor* player = CurrentPlayer.Get();
    if (!player) return;

    if (GameDataManager::BattleInterveneDatas) {
        for (const std::shared_ptr<BattleIntervene>& rule : *GameDataManager::BattleInterveneDatas) {
            if (!rule || rule->AcceptType != acceptType) continue;
            const bool holds =
                std::all_of(rule->Conditions.begin(), rule->Conditions.end(),
                            [&](const Condition& c) { return ConditionHolds(*this, *player, c); });
            if (!holds) continue;
            const int used = [&] {
                auto found = InterveneTimesDic.find(rule->Id);
                return found == InterveneTimesDic.end() ? 0 : found->second;
            }();
            if (rule->InterveneTimes > 0 && used >= rule->InterveneTimes) continue;
            for (const InterveneReward& effect : rule->InterveneRewards) ApplyIntervention(*this, effect);
            InterveneTimesDic[rule->Id] = used + 1;
        }
    }

    if (acceptType != AcceptType::ShowSkill) return;
    for (const auto& [rewardId, o] : OverrideBattleShopRewardProbInfoDic) {
        if (o.AssignFactor >= 0.0f) {
            OverrideBattleShopRewardProbDic[rewardId] = o.AssignFactor;
        } else if (const RewardInfo* reward = FindLevelUpReward(rewardId)) {
            OverrideBattleShopRewardProbDic[rewardId] =
                std::max(0.0f, reward->Prob * (1.0f + o.MultiplyFactor) + o.PlusFactor);
        }
        // A reward the table lacks has no base weight: no draw can offer it, so it gets no final weight.
    }
}

float GameWorld::OfferWeight(const RewardInfo& reward) const {
    auto found = OverrideBattleShopRewardProbDic.find(reward.Id);
    return found == OverrideBattleShopRewardProbDic.end() ? reward.Prob : found->second;
}

}  // namespace game
