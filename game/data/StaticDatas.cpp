/*
 * Gives the tuning values of StaticDatas their built-in values and computes prices, experience
 * needs and chest cooldowns from them. One macro list is expanded into the member definitions and
 * again inside ResetToDefaults; its entries call small helpers that allocate the quality, drop,
 * scope, login and tutorial objects. Apart from CalculaeTalentBuyPrice, which uses its arguments
 * alone, the calculating functions read the current statics, and some also read counters in
 * UserData, so a result changes as soon as one of those does. UpdateLastLevelSucceedVideosIndex
 * moves the position that LevelSucceedVideo reads.
 */
#include "game/data/StaticDatas.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/core/GameHelper.h"
#include "game/data/profile/UserData.h"

namespace game {

namespace {

// Each call allocates a fresh object, so a reset puts new QualityInfo objects into the tables.
// With the weight formula BaseRate * GrowRate ^ x, Quality(0.5f, 0.8f) weighs 0.5 at x = 0 and
// 0.32 at x = 2.
std::shared_ptr<QualityInfo> Quality(float baseRate, float growRate) {
    // The braces fill the members in declaration order, BaseRate first; swapping the two members
    // in the class would swap the values here without a compile error.
    return std::make_shared<QualityInfo>(QualityInfo{baseRate, growRate});
}

// Four of the five parameters are floats, so only their order tells them apart: Drop(0.005f, 1.2f,
// 1.05f, 3, 5.0f) passes 1.2 as waveGrow, 1.05 as sceneGrow and 5 as growWidth.
std::shared_ptr<BattleDropInfo> Drop(float baseRate, float waveGrow, float sceneGrow, int maxCount,
                                     float growWidth) {
    return std::make_shared<BattleDropInfo>(
        BattleDropInfo{baseRate, waveGrow, sceneGrow, maxCount, growWidth});
}

std::shared_ptr<ScopeInfo> Scope(ScopeMode mode, float fov, float aimOffsetZ, float shakeForce,
                                 float lockSpeed) {
    auto scope = std::make_shared<ScopeInfo>();
    scope->Mode = mode;
    scope->Fov = fov;
    // Only the z part of the offset varies between scopes. The Zoom and Lock entries use -0.28 or
    // -0.3, the entries in Scope mode use 0.
    scope->AimOffset = glm::vec3(0.0f, 0.0f, aimOffsetZ);
    scope->ShakeForce = shakeForce;
    scope->LockSpeed = lockSpeed;
    return scope;
}

// A login reward sets only its kind, amount and, for weapons, the weapon id.
std::shared_ptr<RewardInfo> Login(RewardType type, int count, int weaponId = 0) {
    // Members not set here keep the RewardInfo defaults, so Id is 0 and the name, description and
    // icon are empty; code that shows a login reward has to go by Type, Count and WeaponId.
    auto reward = std::make_shared<RewardInfo>();
    reward->Type = type;
    reward->Count = count;
    reward->WeaponId = weaponId;
    return reward;
}

// One tutorial step; the overlay name is taken under the tutorial overlay folder.
struct StepRow {
    // The rows are positional brace lists, so the order of these fields is the column order of the
    // tables below.
    int Id;
    const char* Name;
    // Id of the step this one follows, 0 for a step that starts a chain. Chains are tied by this
    // id, not by row position or numeric order: 115 follows 1141, which follows 114.
    int PreId;
    // AtOnce is used only in rows that have a predecessor, while the rows that start a chain wait
    // for a named event, UpdateMainMenu or StartPlay.
    GuideEvent TriggerEvent;
    GuideEvent CompleteEvent;
    const char* Overlay;
    GuideObject Target;
    // Ids to close along with this step. A battle step lists just itself, while the longer menu
    // chains leave the list empty until their last row: 115 lists all seven ids of its chain, 3003
    // lists 3001 to 3003.
    std::vector<int> CloseIds;
    // Shared by a whole chain: the rows 110 to 115 carry 110, the rows 3001 to 3003 carry 3001 and
    // the battle rows carry 101. A step added to a chain should take the number of its neighbours.
    int ClosedByIdOnInit;
    // Set only on the menu steps that start a chain, to 5, 10 and 30; the other rows hold 0.
    int Order;
};

// Turns a row into the heap object the tables hold. The guide-character members are not among the
// columns, so they keep their defaults until GuideTableA sets them on its first two steps.
std::shared_ptr<GuideStaticData> Step(const StepRow& row) {
    auto step = std::make_shared<GuideStaticData>();
    step->Id = row.Id;
    step->Name = row.Name;
    step->PreId = row.PreId;
    step->TriggerEvent = row.TriggerEvent;
    step->CompleteEvent = row.CompleteEvent;
    // The std::string is what makes + join the two parts, since two char pointers cannot be added.
    // GuideStep301 becomes UIPrefab/Guide/GuideStep301. Overlay must not be null.
    step->GuidePrefabPath = std::string("UIPrefab/Guide/") + row.Overlay;
    step->GuideObject = row.Target;
    step->CloseIds = row.CloseIds;
    step->ClosedByIdOnInit = row.ClosedByIdOnInit;
    step->Order = row.Order;
    return step;
}

using E = GuideEvent;
using O = GuideObject;

// clang-format off
// The main-menu steps, the same in both variants.
std::vector<StepRow> MenuSteps() {
    // Three chains start here from UpdateMainMenu: the single step 301, the talent chain 110, 111,
    // 112, 113, 114, 1141, 115, and the weapon chain 3001, 3002, 3003. Within a chain each row
    // after the first names the one before it in PreId and triggers AtOnce, so removing a middle
    // row means relinking the PreId of the row behind it.
    return {
        // Id, Name, PreId, TriggerEvent, CompleteEvent, overlay, target, CloseIds, ClosedByIdOnInit, Order
        {301, "剧情简介", 0, E::UpdateMainMenu, E::OnClickNextGuideStep, "GuideStep301", O::None, {301}, 301, 5},
        {110, "点击天赋按钮", 0, E::UpdateMainMenu, E::ShowTalentPanel, "GuideStep7", O::TalentBtn, {}, 110, 10},
        {111, "点击购买天赋按钮", 110, E::AtOnce, E::OnClickBuyFirstTalent, "GuideStep8", O::BuyTalentBtn, {}, 110, 0},
        {112, "点击研究标签", 111, E::AtOnce, E::OnClickStudyTab, "GuideStep9", O::TalentStudyBtn, {}, 110, 0},
        {113, "点击开始研究按钮", 112, E::AtOnce, E::OnClickStartStudy, "GuideStep10", O::StartStudyBtn, {}, 110, 0},
        {114, "点击加速研究按钮", 113, E::AtOnce, E::OnClickStudySpeedUp, "GuideStep11", O::StudySpeedUpBtn, {}, 110, 0},
        {1141, "点击领取研究按钮", 114, E::AtOnce, E::OnClickStudyGet, "GuideStep11", O::StudyGetBtn, {}, 110, 0},
        {115, "点击选择关卡按钮", 1141, E::AtOnce, E::ShowSelectLevelPanel, "GuideStep115", O::SelectLevelBtn,
         {110, 111, 112, 113, 114, 1141, 115}, 110, 0},
        // 1181 and the other closed ids below are in no table, so this step never becomes active.
        {119, "正式战斗介绍", 1181, E::OnCloseWeaponPanelFromMap, E::OnClickNextGuideStep, "GuideStep119", O::None,
         {115, 116, 117, 118, 1181, 119}, 115, 0},
        {3001, "点击武器按钮", 0, E::UpdateMainMenu, E::OnWeaponPanelShow, "GuideStep1201", O::MainEquipBtn, {}, 3001, 30},
        {3002, "点击武器界面第二个槽位", 3001, E::AtOnce, E::OnClickWeaponPanelSlot1, "GuideStep3002",
         O::WeaponPanelSlot1, {}, 3001, 0},
        {3003, "点击武器界面第一个武器", 3002, E::AtOnce, E::OnClickWeaponPanelFristWeapon, "GuideStep3003",
         O::WeaponPanelFirstWeapon, {3001, 3002, 3003}, 3001, 0},
    };
}

// Battle rows go in front of the twelve menu rows, and GuideTableA counts on that when it picks
// steps by index. Variant A ends up with 8 + 12 = 20 steps, variant B with 7 + 12 = 19.
std::vector<std::shared_ptr<GuideStaticData>> BuildSteps(const std::vector<StepRow>& battle) {
    std::vector<std::shared_ptr<GuideStaticData>> steps;
    for (const auto& row : battle) steps.push_back(Step(row));
    // The menu steps are built anew on each call, so the two variants hold separate objects and
    // changing a step of one leaves the other as it was.
    for (const auto& row : MenuSteps()) steps.push_back(Step(row));
    return steps;
}

// Variant A: the tutorial battle with the guide character and a cover step at the end.
std::vector<std::shared_ptr<GuideStaticData>> GuideTableA() {
    auto steps = BuildSteps({
        {101, "战斗讲解", 0, E::StartPlay, E::EnterFire, "GuideStep1", O::PlayCtrlPanel, {101}, 101, 0},
        {102, "第一波通过", 101, E::OnBattleGuideWave1Clear, E::OnClickNextGuideStep, "GuideStep2", O::None, {102}, 101, 0},
        {103, "受伤掩体恢复护甲提示", 102, E::OnBeHit, E::OnClickNextGuideStep, "GuideStep3", O::None, {103}, 101, 0},
        {2001, "点击换枪", 102, E::OnBattleGetWeapon, E::OnClickBattleWeaponSlot, "GuideStep2001", O::SecondWeaponSlot,
         {2001}, 101, 0},
        {1007, "点击呼叫支援(大招)", 102, E::CanClickSuperFire, E::OnClickSuperFire, "GuideStep1007", O::SuperFireBtn,
         {1007}, 101, 0},
        {1008, "点击升级奖励火箭筒", 102, E::OnLevelUpRewardPanelShowOnLevel7, E::OnClickFirstLevelUpReward, "GuideStep1401",
         O::FirstLevelUpRewardBtn, {1008}, 101, 0},
        {1009, "点击槽位3", 1008, E::AtOnce, E::OnClickBattleWeaponSlot, "GuideStep1009", O::ThirdWeaponSlot, {1009}, 101, 0},
        {1010, "点击切换掩体", 1009, E::EnemyWarning, E::OnClickSwitchCover, "GuideStep4", O::None, {1010}, 101, 0},
    });
    // Index 0 is step 101 and index 1 is step 102, by their place in the list above. A row
    // inserted before them would move the guide-character settings onto another step, so the
    // indexes have to change with it.
    steps[0]->ShowGuideGirl3D = true;
    steps[0]->GuideGirlPoint = "10001";
    steps[1]->DespawnGuideGirl3D = true;
    return steps;
}

// Variant B: the cover step comes second, the battle steps hang on the first one, no guide character.
std::vector<std::shared_ptr<GuideStaticData>> GuideTableB() {
    // Id 102 is the switch-cover step here, which variant A has as 1010. The first-wave step of
    // variant A does not occur, so 103, 2001, 1007 and 1008 name 101 as their predecessor, and
    // 1008 waits for the level 6 event instead of the level 7 one.
    return BuildSteps({
        {101, "战斗讲解", 0, E::StartPlay, E::EnterFire, "GuideStep1", O::PlayCtrlPanel, {101}, 101, 0},
        {102, "点击切换掩体", 101, E::EnemyWarning, E::OnClickSwitchCover, "GuideStep4B", O::None, {102}, 101, 0},
        {103, "受伤掩体恢复护甲提示", 101, E::OnBeHit, E::OnClickNextGuideStep, "GuideStep3", O::None, {103}, 101, 0},
        {2001, "点击换枪", 101, E::OnBattleGetWeapon, E::OnClickBattleWeaponSlot, "GuideStep2001", O::SecondWeaponSlot,
         {2001}, 101, 0},
        {1007, "点击呼叫支援(大招)", 101, E::CanClickSuperFire, E::OnClickSuperFire, "GuideStep1007", O::SuperFireBtn,
         {1007}, 101, 0},
        {1008, "点击升级奖励火箭筒", 101, E::OnLevelUpRewardPanelShowOnLevel6, E::OnClickFirstLevelUpReward, "GuideStep1401",
         O::FirstLevelUpRewardBtn, {1008}, 101, 0},
        {1009, "点击槽位3", 1008, E::AtOnce, E::OnClickBattleWeaponSlot, "GuideStep1009", O::ThirdWeaponSlot, {1009}, 101, 0},
    });
}
// clang-format on

}  // namespace

// Every tuning value, written once. The list defines each member with its built-in value and is
// replayed by ResetToDefaults(), so the two can never drift apart.
// X(member, built-in value)
#define REDOUBT_TUNING_VALUES(X)                                                                            \
    /* Frame rate, ads, rating and notifications */                                                         \
    X(targetFrameRate, 60)                                                                                  \
    X(IsInsterstitial, true)                                                                                \
    X(WaveInsterstialCount, 2)                                                                              \
    X(InsterstialInterval, 120.0f)                                                                          \
    X(LevelFailedVideo, 3)                                                                                  \
    X(LevelVideoStart, 5)                                                                                   \
    X(_levelSucceedVideos, {2, 2})                                                                          \
    X(lastLevelSucceedVideosIndex, 0)                                                                       \
    X(IsBanner, true)                                                                                       \
    X(IsRewardRetry, true)                                                                                  \
    X(RewardRetryWaitTime, 5.0f)                                                                            \
    X(RewardLoadWaitTime, 3.0f)                                                                             \
    X(RateLevels, {2, 4})                                                                                   \
    X(RateMaxTimes, 2)                                                                                      \
    X(RateMinBattleTime, 300.0f)                                                                            \
    X(OpenRate, false)                                                                                      \
    X(RateDiamond, 500)                                                                                     \
    X(IsLocalPush, false)                                                                                   \
    X(APP_ID, "com.redoubt.game")                                                                           \
    /* Idle earnings */                                                                                     \
    X(EarningCycleDuration, 20.0f)                                                                          \
    X(EarningCoinPerCycle, 1)                                                                               \
    X(EarningMaxCycle, 4320)                                                                                \
    X(ShowMultiplicityEarningMinCycle, 88)                                                                  \
    X(MultiplicityEarningPower, 2)                                                                          \
    /* Menu and settings switches */                                                                        \
    X(ShowFPS, false)                                                                                       \
    X(ShowClearData, false)                                                                                 \
    X(ShowGotoArean, false)                                                                                 \
    X(IsEnableSound, true)                                                                                  \
    X(DefaultAUTOScope, true)                                                                               \
    X(IsFastVerticalAim, true)                                                                              \
    X(OpenGreenBlood, true)                                                                                 \
    X(CameraCullDistance, 130.0f)                                                                           \
    X(CameraCullAngleExtend, 10.0f)                                                                         \
    X(IsCameraCull, true)                                                                                   \
    /* Weapons */                                                                                           \
    X(WeaponSlotCount, 3)                                                                                   \
    X(MaxSelectWeaponNum, 3)                                                                                \
    X(WeaponRewardPerShop, 1)                                                                               \
    X(DefaultUnlockedWeaponIds, {1002, 1003, 1005, 1012, 1021, 1023, 1032, 1035, 1062, 1071})               \
    X(DefualtGrenadeWeaponId, 1091)                                                                         \
    X(DefaultWeaponIdDic, {{0, 1003}})                                                                      \
    X(WeaponLevelMax, 100)                                                                                  \
    X(WeaponLevelStarLibrary, {20, 40, 60, 80, 100})                                                        \
    X(WeaponMaxLevelTrialIntervial, 3)                                                                      \
    X(WeaponMaxLevel, 4)                                                                                    \
    X(WeaponAttackLevelFactor, 1.2f)                                                                        \
    X(WeaponTrialMaxLevelProb, 0.001f)                                                                      \
    X(WeaponGradeAttackFactor, 1.2f)                                                                        \
    X(WeaponAccuracyProgressStart, 0.2f)                                                                    \
    X(WeaponWidgetPointNames, {"Part_01", "Part_02", "Part_03", "Part_04"})                                 \
    X(UnlimitedAmmoCount, 9999999)                                                                          \
    X(DefaultGunInventoryFactor, 1.0f)                                                                      \
    X(AttackFactorBySelfHpStep, 0.2f)                                                                       \
    X(AttackFactorBySelfFactor, 0.1f)                                                                       \
    /* Battle, combat and buffs */                                                                          \
    X(DefaultActorId, 101)                                                                                  \
    X(EnemySpawnIntervalMin, 0.2f)                                                                          \
    X(EnemySpawnIntervalMax, 0.3f)                                                                          \
    X(HeadShotFactor, 0.5f)                                                                                 \
    X(HeadShotCoinAdditionalFactor, 1.5f)                                                                   \
    X(AssassinateCoinAdditionalFactor, 1.5f)                                                                \
    X(InstantReloadingHPLostFactor, 0.2f)                                                                   \
    X(UnlimitedAmmoMaxHPLostFactor, 0.75f)                                                                  \
    X(FirstBulletDamageFactor, 3)                                                                           \
    X(LastBulletDamageFactor, 5)                                                                            \
    X(ProtectInterval, 10.0f)                                                                               \
    X(ProtectMaterialIndex, 1)                                                                              \
    X(ReliveInvincibleMaterialIndex, 2)                                                                     \
    X(CoinRadarFactor, 1.5f)                                                                                \
    X(TimeIsCoinFactor, 2.0f)                                                                               \
    X(WormholePath, "Effects/RawArts/Skill/effects_skill_117")                                              \
    X(BoomProb, 0.5f)                                                                                       \
    X(BoomWeaponInfoId, 668)                                                                                \
    X(EnemySpeedSlowFactor, 0.5f)                                                                           \
    X(EnemySpeedSlowDuration, 3.0f)                                                                         \
    X(EnemyProbabilitySpeedSlowProb, 0.05f)                                                                 \
    X(TimeSlowFireDelay, 1.0f)                                                                              \
    X(OneShotKillProb, 0.3f)                                                                                \
    X(LifeSiphonHP, 5)                                                                                      \
    X(LifeSiphonPath, "Effects/RawArts/Skill/effects_skill_136")                                            \
    X(DroneId, 501)                                                                                         \
    X(GreedMaxTimes, 3)                                                                                     \
    X(GreedLoseHpFactor, -0.2f)                                                                             \
    X(PowerSupplyMaxTime, 3)                                                                                \
    X(PowerSupplyFirstFactor, 0.5f)                                                                         \
    X(PowerSupplySecondFactor, 0.75f)                                                                       \
    X(PowerSupplyThirdFactor, 1.0f)                                                                         \
    X(HitShieldEffectPath, "Effects/RawArts/Weapon/Impact/effects_Impact_Metal")                            \
    X(HeadShotKillEffectPath, "Effects/RawArts/Weapon/Impact/effects_HeadShot")                             \
    X(HeadShotKillForceFactor, 3.0f)                                                                        \
    X(DefaultBuffAttachedIds, {10008, 10051, 10081, 10084, 10088})                                          \
    X(SuperFireCD, 10.0f)                                                                                   \
    X(ShowSuperFireMinEnergy, 500)                                                                          \
    X(NormalKillSuperFireEnergy, 13.0f)                                                                     \
    X(HeadKillSuperFireEnergy, 17.5f)                                                                       \
    X(KillSuperFireEnergyFactor, 0.25f)                                                                     \
    X(KillSuperFireEnergyDan, 10)                                                                           \
    X(MaxVideoSuperFireTimesPerBattle, 3)                                                                   \
    X(ReliveMaxTimesPerSubLevel, 1)                                                                         \
    X(ReliveInvincibleDuration, 5.0f)                                                                       \
    X(LowHpAttackedWarning, 0.1f)                                                                           \
    X(ArmorBreakTime, 2.0f)                                                                                 \
    X(ArmorBreakTouchUpStop, true)                                                                          \
    X(OpenGuideBattleImmuneDead, true)                                                                      \
    X(MaxEnemyHPGrowLevel, 10000)                                                                           \
    X(SpecialWaveDan, 10)                                                                                   \
    X(BattleShopRemainder, 5)                                                                               \
    X(SmallBOssRemainder, 0)                                                                                \
    X(RelevancedProbBase, 0.0f)                                                                             \
    X(RelevancedProbGrowFactor, 0.01f)                                                                      \
    X(OverrideChangeAreaWaveCount, 0)                                                                       \
    X(IsOpenGambler, false)                                                                                 \
    /* Enemy growth and wave spawning */                                                                    \
    X(EnemyAttackGrowBigMapFactor, 1.5f)                                                                    \
    X(EnemyHpGrowBigMapFactor, 1.5f)                                                                        \
    X(EnemyAttackGrowWaveFactor, 1.1f)                                                                      \
    X(EnemyHpGrowWaveFactor, 1.3f)                                                                          \
    X(EnemyAttackGrowWaveDan, 5)                                                                            \
    X(EnemyHpGrowWaveDan, 3)                                                                                \
    X(BaseEnemySpawnAmount, 3)                                                                              \
    X(BaseEnemyGrowLength, 3)                                                                               \
    /* Coins, diamonds and chests */                                                                        \
    X(BaseEnemyDropCoin, 20)                                                                                \
    X(EnemyDropCoinFactor, 10.0f)                                                                           \
    X(BossCoinRatio, 100)                                                                                   \
    X(LevelDiamondDropProb, 0.5f)                                                                           \
    X(DiamondDropCountPerLevel, {15, 25})                                                                   \
    X(DiamondDropGrowFactor, 1.2f)                                                                          \
    X(UpLevelAddDiamondRatio, 100)                                                                          \
    X(DiamondChestMaxTimesOneDay, 8)                                                                        \
    X(DiamondChestRewardMin, 230)                                                                           \
    X(DiamondChestRewardMax, 250)                                                                           \
    X(DiamondChestRewardGrowFactor, 1.2f)                                                                   \
    X(DiamondChestIntervals, {0, 60, 240, 540, 1140, 3600, 7200, 14400})                                    \
    X(LowChestMaxTimesOneDay, 8)                                                                            \
    X(LowChestEquipProb, 0.3f)                                                                              \
    X(LowChestIntervals, {0, 180, 360, 660, 1260, 3600, 7200, 14400})                                       \
    X(FirstLowChestWeaponId, 10001)                                                                         \
    X(HighChestMaxTimesOneDay, 5)                                                                           \
    X(HighChestRecoverCycle, 86400.0f)                                                                      \
    X(HighChestFreeTimesOneCycle, 1)                                                                        \
    X(HighChestMaxADProbTimes, 5)                                                                           \
    X(HighChestCD, 120.0f)                                                                                  \
    X(ChestMinDropItemCount, 2)                                                                             \
    X(ChestMaxDropItemCount, 10)                                                                            \
    X(ChestMaxDropAdCount, 5)                                                                               \
    X(ChestResetQuality, 3)                                                                                 \
    X(BossChestDiamond, 70)                                                                                 \
    X(BossChestDiamondGrowFactor, 1.2f)                                                                     \
    X(BossChestMaterialMin, 2)                                                                              \
    X(BossChestMaterialMax, 4)                                                                              \
    /* Experience */                                                                                        \
    X(BattleLevelMax, 9)                                                                                    \
    X(BaseBattleLevelExp, 100)                                                                              \
    X(BattleLevelExpGrow, 90)                                                                               \
    X(BaseExpPerUserLevel, 400)                                                                             \
    X(BaseGrowExpPerUserLevel, 100)                                                                         \
    X(ExpPerUserLevelDanFactor, 5.0f)                                                                       \
    X(BaseExpPerWave, 10)                                                                                   \
    X(BaseExpGrowFactor, 1.2f)                                                                              \
    X(ExpDanFactor, 2.0f)                                                                                   \
    /* Area-clear shop and tutorial thresholds */                                                           \
    X(BattleShopItemCount, 4)                                                                               \
    X(BattleShopFixedItemIds, {1005, 1013})                                                                 \
    X(AreaClearItemBuyTimesGrowFactor, 1.5f)                                                                \
    X(BaseRefreshAreaClearShopDiamond, 100)                                                                 \
    X(AreaClearRefreshTimesGrowFactor, 1.5f)                                                                \
    X(RefreshBattleShopMaxBuyTimes, 3)                                                                      \
    X(BattleShopGuideMinCoin, 2000)                                                                         \
    X(TalentGuideMinDiamond, 200)                                                                           \
    X(FirstTalentId, 1043)                                                                                  \
    /* Module unlocks */                                                                                    \
    X(ChestUnlockLevel, 2)                                                                                  \
    X(PassiveTalentUnLockLevel, 5)                                                                          \
    X(HighChestGuideUnlockLevel, 10)                                                                        \
    X(WeaponUnlockLevel, 10)                                                                                \
    X(WeaponUnlockPassMapIndex, 4)                                                                          \
    X(OpenCommentGuidePassedLevel, 3)                                                                       \
    X(ChestUnLockPassMap, "遗弃工厂")                                                                       \
    X(PassiveTalentUnLockPassMap, "摩天大厦")                                                               \
    /* Talents and equipment */                                                                             \
    X(PassiveTalentGrowRatio, 1.1f)                                                                         \
    X(PassiveTalentDefaultPrice, 400)                                                                       \
    X(CompoundEquipsCount, 3)                                                                               \
    X(MaxEquipQuality, 4)                                                                                   \
    X(EquipLevelUpItemDan, 10)                                                                              \
    X(EquipLevelUpItemGrowFactor, 1.15f)                                                                    \
    X(EquipLevelUpDiamondDanFactor, 25)                                                                     \
    X(EquipLevelUpDiamondDan, 10)                                                                           \
    X(EquipLevelUpDiamondFactor1, 200)                                                                      \
    X(EquipLevelUpDiamondFactor2, 500)                                                                      \
    /* Bonus UFO */                                                                                         \
    X(UFOSpawnInterval, 60.0f)                                                                              \
    X(UFORewardWeaponInterval, 6)                                                                           \
    X(UFORewardWeaponIds, {108103, 100302, 100402, 110103, 100102, 103302, 102202, 110203, 101303, 103404}) \
    /* Enemy position hints */                                                                              \
    X(EnemyTipDistanceMax, 20.0f)                                                                           \
    X(EnemyTipDistanceMin, 3.0f)                                                                            \
    X(EnemyTipScaleMax, 1.5f)                                                                               \
    X(EnemyTipScaleMin, 0.5f)                                                                               \
    /* Table variants */                                                                                    \
    X(BigMapConfigVersion, "B")                                                                             \
    X(WeaponAmmoVersion, "A")                                                                               \
    /* Colours and letters */                                                                               \
    X(EquipQualityBgColor, {"#ffffff", "#50a736", "#1a80fd", "#ce0096", "#ff4800"})                         \
    X(EquipQualityTextColor, {"#ffffff", "#64d661", "#86bcff", "#f390ff", "#ff8251"})                       \
    X(WeaponBattleQualityTextColor, {"#ffffff", "#50a736", "#00baff", "#ce0096", "#ff4800"})                \
    X(WeaponBattleQualityTextColorAlpha, {"#ffffff66", "#50a73666", "#00baff66", "#ce009666", "#ff480066"}) \
    X(ColorInfoList, {{{80 / 255.0f, 167 / 255.0f, 54 / 255.0f, 1.0f}},                                     \
                      {{26 / 255.0f, 128 / 255.0f, 253 / 255.0f, 1.0f}},                                    \
                      {{206 / 255.0f, 0.0f, 150 / 255.0f, 1.0f}},                                           \
                      {{1.0f, 72 / 255.0f, 0.0f, 1.0f}}})                                                   \
    X(LetterLibrary, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",                      \
                      "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"})                     \
    /* Drops and quality weights */                                                                         \
    X(BattleEquipDropInfo, Drop(0.005f, 1.2f, 1.05f, 3, 5.0f))                                              \
    X(BattleItemDropInfo, Drop(0.015f, 1.2f, 1.05f, 5, 5.0f))                                               \
    X(BattleQualityInfos, {Quality(0.8f, 0.95f), Quality(0.15f, 0.98f), Quality(0.045f, 0.99f),             \
                           Quality(0.0045f, 1.0f), Quality(0.0005f, 1.0f)})                                 \
    X(LowChestQualityInfo, {Quality(1.0f, 1.0f)})                                                           \
    X(HighChestQualityInfo,                                                                                 \
      {Quality(0.0f, 0.0f), Quality(0.5f, 0.8f), Quality(0.45f, 0.9f), Quality(0.05f, 0.9f)})               \
    X(UserDefaultSlotTypeDic, {{EquipPartType::Helmet, {0}},                                                \
                               {EquipPartType::Armor, {1}},                                                 \
                               {EquipPartType::Accessory, {2, 3}},                                          \
                               {EquipPartType::DNA, {4}}})                                                  \
    /* Small tables */                                                                                      \
    X(LoginRewards, {Login(RewardType::Diamond, 1000), Login(RewardType::Diamond, 3000),                    \
                     Login(RewardType::Weapon, 1, 102101), Login(RewardType::Diamond, 5000),                \
                     Login(RewardType::Weapon, 1, 101102), Login(RewardType::Diamond, 10000),               \
                     Login(RewardType::Weapon, 1, 103103)})                                                 \
    X(ScopeInfos, {{1, Scope(ScopeMode::Zoom, 45.0f, -0.28f, 20.0f, 3.0f)},                                 \
                   {2, Scope(ScopeMode::Zoom, 40.0f, -0.3f, 15.0f, 3.0f)},                                  \
                   {3, Scope(ScopeMode::Zoom, 35.0f, -0.3f, 10.0f, 3.25f)},                                 \
                   {4, Scope(ScopeMode::Zoom, 30.0f, -0.3f, 10.0f, 3.5f)},                                  \
                   {6, Scope(ScopeMode::Lock, 20.0f, -0.3f, 3.0f, 4.0f)},                                   \
                   {8, Scope(ScopeMode::Scope, 15.0f, 0.0f, 15.0f, 0.0f)},                                  \
                   {12, Scope(ScopeMode::Scope, 10.0f, 0.0f, 15.0f, 0.0f)},                                 \
                   {14, Scope(ScopeMode::Scope, 8.0f, 0.0f, 15.0f, 0.0f)},                                  \
                   {16, Scope(ScopeMode::Scope, 6.0f, 0.0f, 15.0f, 0.0f)}})                                 \
    X(GuideStaticDatas_A, GuideTableA())                                                                    \
    X(GuideStaticDatas_B, GuideTableB())

// decltype takes the type from the declaration in the class, so the list need not repeat it. The
// value is variadic because the preprocessor splits at commas inside braces: {2, 2} arrives as two
// arguments, and __VA_ARGS__ puts them back together with the comma.
#define REDOUBT_DEFINE_TUNING_VALUE(member, ...) \
    decltype(StaticDatas::member) StaticDatas::member = __VA_ARGS__;
// Names in these initialisers are looked up in the class first, so a StaticDatas member called
// Quality, Drop, Scope or Login would hide the helper function of that name. Entries that allocate
// are initialised in list order, but static objects of another source file have no fixed order
// relative to them and should not read them while being constructed.
REDOUBT_TUNING_VALUES(REDOUBT_DEFINE_TUNING_VALUE)
#undef REDOUBT_DEFINE_TUNING_VALUE

void StaticDatas::ResetToDefaults() {
// Assigning a braced list replaces a container's whole content, so entries added at run time are
// gone, and iterators or element references taken before the reset are no longer valid.
#define REDOUBT_RESET_TUNING_VALUE(member, ...) member = __VA_ARGS__;
    // The list also holds running state: lastLevelSucceedVideosIndex goes back to 0, so that
    // rotation starts over. Helpers such as Scope and GuideTableA run again; a shared pointer
    // taken earlier keeps its old object alive, but the table no longer holds that object.
    // UserData is not touched, so a counter such as TalentBuyTimes keeps its value and is then
    // priced with the built-in factors.
    REDOUBT_TUNING_VALUES(REDOUBT_RESET_TUNING_VALUE)
#undef REDOUBT_RESET_TUNING_VALUE
}

#undef REDOUBT_TUNING_VALUES

namespace {

// A whole number held in a double, saturated at the int range.
int SaturateToInt(double value) {
    // The clamp must come before the cast, because converting a double outside the int range is
    // undefined in C++. 3000000000 gives 2147483647. The value must not be NaN, which clamp would
    // hand on unchanged.
    return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// value / divisor as an integer step; 0 when the divisor is 0.
int IntStep(int value, int divisor) {
    // Integer division drops the rest, so with a divisor of 10 the values 0 to 9 give step 0 and
    // 10 to 19 give step 1. Dividing an int by zero is undefined, hence the test.
    return divisor == 0 ? 0 : value / divisor;
}

// Cooldown after the opens made today (the daily maximum when more opens are left than it allows), capped
// at the table's last entry; 0 for an empty table.
float ChestCD(int maxTimesOneDay, int remainTimes, const std::vector<int>& intervals) {
    // Has to stand before last is computed: an empty table would make last -1, an invalid upper
    // bound for the clamp and no index to read.
    if (intervals.empty()) return 0.0f;
    // The number of opens is derived from what is left: a maximum of 8 with 6 left means 2 opens,
    // which picks the third entry.
    int opened = maxTimesOneDay - remainTimes;
    // More opens left than the maximum, say 9 of 8, gives -1. Putting the maximum in leads to the
    // last entry, while the clamp below alone would turn -1 into entry 0, which is 0 in both
    // built-in tables.
    if (opened < 0) opened = maxTimesOneDay;
    const int last = static_cast<int>(intervals.size()) - 1;
    // The built-in tables have 8 entries, so the last index is 7; with no opens left, opened is 8
    // and would read past the end. A table shorter than the daily maximum repeats its last entry
    // in the same way, and the lower bound covers a negative maximum.
    const int index = std::clamp(opened, 0, last);
    return static_cast<float>(intervals[static_cast<std::size_t>(index)]);
}

}  // namespace

// Returns a reference to the live table, so a reset changes what a held reference shows. A change
// of BigMapConfigVersion reaches only callers that ask again.
const std::vector<std::shared_ptr<GuideStaticData>>& StaticDatas::GuideStaticDatas() {
    // Only the exact text B selects variant B; any other value, a lower-case b included, falls
    // back to variant A.
    return BigMapConfigVersion == "B" ? GuideStaticDatas_B : GuideStaticDatas_A;
}

// Reads the entry at the current position without moving it, so repeated calls give the same
// number until UpdateLastLevelSucceedVideosIndex runs.
int StaticDatas::LevelSucceedVideo() {
    // Also keeps the modulo below from dividing by a count of 0.
    if (_levelSucceedVideos.empty()) return 0;
    const int count = static_cast<int>(_levelSucceedVideos.size());
    int index = lastLevelSucceedVideosIndex;
    // The position can be out of range after the list was replaced by a shorter one. In C++ the
    // remainder keeps the sign of the dividend, so count is added before the second modulo: with 2
    // entries, -1 goes to -1, 1, 1, and 5 goes to 1, 3, 1. Only the local copy is wrapped; the
    // static stays as it is.
    if (index < 0 || index >= count) index = ((index % count) + count) % count;
    return _levelSucceedVideos[static_cast<std::size_t>(index)];
}

void StaticDatas::UpdateLastLevelSucceedVideosIndex() {
    ++lastLevelSucceedVideosIndex;
    // Two entries give the positions 0, 1, 0, 1. With an empty list the size is 0, so a position
    // raised from 0 to 1 goes straight back. The cast keeps the comparison signed; against the
    // unsigned size a negative position would count as huge and be reset.
    if (lastLevelSucceedVideosIndex >= static_cast<int>(_levelSucceedVideos.size())) {
        lastLevelSucceedVideosIndex = 0;
    }
}

// Adds to the base a part that grows with the level, times a factor that rises by one every 5
// levels. With the built-in values level 4 needs 400 + 4 * 100 * 1 = 800, level 5 needs 400 + 5 *
// 100 * 2 = 1400 and level 10 needs 400 + 10 * 100 * 3 = 3400, so the need jumps at each multiple
// of 5.
int StaticDatas::GetUserLevelExp(int level) {
    const float fLevel = static_cast<float>(level);
    // A width of 0 would divide to infinity, or to NaN at level 0; the guard makes the step 0,
    // which leaves plain linear growth. Both operands are floats, so floor is what turns 9 / 5 =
    // 1.8 into step 1.
    const float step =
        ExpPerUserLevelDanFactor == 0.0f ? 0.0f : std::floor(fLevel / ExpPerUserLevelDanFactor);
    // The + 1 keeps the growth part alive on the first levels, where step is 0. A float holds
    // whole numbers exactly only up to 16777216, so larger results may be rounded.
    const float exp = static_cast<float>(BaseExpPerUserLevel) +
                      fLevel * static_cast<float>(BaseGrowExpPerUserLevel) * (step + 1.0f);
    return GameHelper::TruncToInt(exp);
}

// Strictly linear, unlike GetUserLevelExp: 100 at level 0, 190 at level 1 and 910 at level 9, the
// built-in BattleLevelMax. That limit is not applied here, and the int product has to stay in
// range.
int StaticDatas::GetBattleLevelExp(int level) {
    return BaseBattleLevelExp + level * BattleLevelExpGrow;
}

// Depends on the remaining count in UserData, which it only reads. With the built-in table 8 left
// gives 0, 5 left gives entry 3, which is 540, and 0 left gives 14400.
float StaticDatas::DiamondChestCD() {
    return ChestCD(DiamondChestMaxTimesOneDay, UserData::RemainDiamondChestTimes, DiamondChestIntervals);
}

// Same lookup as the diamond chest, but with its own count, maximum and table: 5 left gives 660
// here instead of 540. Both tables end in 3600, 7200, 14400, so the two agree once 3 or fewer are
// left.
float StaticDatas::LowChestCD() {
    return ChestCD(LowChestMaxTimesOneDay, UserData::RemainLowChestTimes, LowChestIntervals);
}

// growRatio has two meanings, picked by the flag: a factor applied once per level, or an amount
// added per level. At level 0 both formulas give defaultPrice.
int StaticDatas::CalculaeTalentBuyPrice(int defaultPrice, float growRatio, int level,
                                        bool useMultiplyFormula) {
    if (useMultiplyFormula) {
        // For a price of 100, a ratio of 1.5 and level 2 this is 2.25 * 100 = 225. The conversion
        // to int comes after the multiplication; rounding the power up first would give 300.
        return GameHelper::CeilToInt(GameHelper::PowF(growRatio, static_cast<float>(level)) *
                                     static_cast<float>(defaultPrice));
    }
    // The same input gives 100 + 2 * 1.5 = 103. Only the grown part passes through float, so a
    // large defaultPrice loses no digits.
    return defaultPrice + GameHelper::CeilToInt(static_cast<float>(level) * growRatio);
}

// The price follows UserData::TalentBuyTimes, which is not changed here, so asking twice gives the
// same price until that counter moves.
int StaticDatas::PassiveTalentBuyPrice() {
    const int buyTimes = UserData::TalentBuyTimes;
    // A count of 0 costs nothing. Without this exit the exponent would be -1 and the price 400 /
    // 1.1, about 364.
    if (buyTimes == 0) return 0;
    // The exponent is one less than the count, so the first price above 0 is exactly the base:
    // count 1 gives 1.1 ^ 0 * 400 = 400, and count 3 gives 1.21 * 400, about 484.
    return GameHelper::CeilToInt(GameHelper::PowF(PassiveTalentGrowRatio, static_cast<float>(buyTimes - 1)) *
                                 static_cast<float>(PassiveTalentDefaultPrice));
}

// The cost is the level itself, raised by a compound 15 % for each full block of 10 levels: level
// 9 costs 9, level 10 gives 1.15 * 10 = 11.5 and level 20 gives 1.3225 * 20 = 26.45 before
// CeilToInt. A block width of 0 leaves just the level.
int StaticDatas::GetEquipLevelUpCostItemCount(int level) {
    const int step = IntStep(level, EquipLevelUpItemDan);
    return GameHelper::CeilToInt(GameHelper::PowF(EquipLevelUpItemGrowFactor, static_cast<float>(step)) *
                                 static_cast<float>(level));
}

// Returns a sum over levels, not the price of the last one. With the built-in values 25 gives 25 *
// 200 = 5000, 26 gives 5500, 35 gives 10000 and 36 gives 11000, because a level costs 500 for the
// first ten above 25 and 1000 for the next ten.
int StaticDatas::GetEquipLevelUpCostDiamondCount(int level) {
    const int linearLevels = EquipLevelUpDiamondDanFactor;
    // The product is formed in double, where it cannot overflow, and only then narrowed to int.
    if (level <= linearLevels) return SaturateToInt(double(level) * EquipLevelUpDiamondFactor1);
    // Above the linear range the k-th further level (from 0) costs Factor2 * 2 ^ (k div Dan). Whole blocks
    // of Dan levels are added at once, so a huge level needs no long loop, and the total saturates at the
    // int range. A step width below 1 never doubles the price.
    double total = double(linearLevels) * EquipLevelUpDiamondFactor1;
    // At least 1 here, as lower levels have returned above. Widening to long long first keeps the
    // subtraction in range even for a negative linearLevels and a very high level.
    const long long extra = static_cast<long long>(level) - linearLevels;
    const bool doubling = EquipLevelUpDiamondDan > 0;
    // Without doubling, all extra levels form a single block and one pass is enough. This also
    // keeps width above 0; a width of 0 would never move done forward.
    const long long width = doubling ? EquipLevelUpDiamondDan : extra;
    double price = EquipLevelUpDiamondFactor2;
    // The loop ends when all extra levels are counted, when the price is 0 and can add nothing
    // more, or when the total has left the int range and saturation fixes the result. With the
    // built-in values the total after k full blocks is 5000 * 2 ^ k, so at most 19 blocks run:
    // 5000 * 2 ^ 19 = 2621440000 is above 2147483647. The abs covers a total that falls because of
    // a negative price.
    for (long long done = 0; done < extra && price != 0.0 && std::abs(total) < double(INT_MAX);
         done += width) {
        // The last block may be incomplete: 15 extra levels add 10 * 500 and then 5 * 1000, which
        // makes 15000 with the 5000 of the linear range.
        total += price * double(std::min(width, extra - done));
        // Comes after the addition, so the first block is still charged at the undoubled price.
        if (doubling) price *= 2.0;
    }
    // The loop can overshoot the int range by a whole block, so the total has to be cut back
    // before it is returned.
    return SaturateToInt(total);
}

}  // namespace game
