#pragma once

// Built-in tuning values of the game: numbers, switches, paths and small tables read directly by every
// subsystem, plus the few formulas built on them.
//
// Every member is plain mutable static storage: the remote configuration overwrites many of them after
// start-up and readers see the new value from their next read on. `ResetToDefaults()` puts every value
// back to its built-in one (the static initialiser uses the same single list of values). Formulas compute
// in single precision in the order written; an integer step taken by dividing by a tuning divisor is 0
// when that divisor is 0.
//
// The lists, texts and records are built by this file's static initialiser, so read them from code that
// runs after start-up, never from another file's static initialiser.
//
// Quality colours are kept as the HTML colour texts the screens parse ("#50a736", "#ffffff66");
// `ColorInfoList` holds floating-point RGBA colours (glm::vec4, r g b a in 0..1). Records are held through
// std::shared_ptr like the static tables, so a reader may keep one while a new configuration replaces the
// list or map it came from.

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/OrderedMap.h"
#include "game/data/BattleDropInfo.h"
#include "game/data/DataEnums.h"
#include "game/data/GuideStaticData.h"
#include "game/data/QualityInfo.h"
#include "game/data/RewardInfo.h"
#include "game/data/ScopeInfo.h"

namespace game {

/// The static class of built-in tuning constants.
class StaticDatas {
public:
    /// A colour of four floats (r, g, b, a in 0..1).
    class ColorInfo {
    public:
        /// The colour.
        glm::vec4 ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
    };

    // --- Frame rate, ads, rating and notifications ---

    /// Frame rate asked of the engine; also the frame-time base of the clamped battle frame time.
    static int targetFrameRate;
    /// Interstitial ads enabled.
    static bool IsInsterstitial;
    /// Battle waves between interstitials (replaced before each use by the platform's answer).
    static int WaveInsterstialCount;
    /// Minimum seconds between two interstitials (replaced before each use by the platform's answer).
    static float InsterstialInterval;
    /// Lost battles before an interstitial on the return to the menu.
    static int LevelFailedVideo;
    /// Lost battles are counted only once the open big-map index reaches this value.
    static int LevelVideoStart;
    /// Won battles before an interstitial, one entry per turn, used in rotation (see LevelSucceedVideo()).
    static std::vector<int> _levelSucceedVideos;
    /// Position in `_levelSucceedVideos`.
    static int lastLevelSucceedVideosIndex;
    /// Banner ad enabled.
    static bool IsBanner;
    /// A rewarded video that is not ready is retried.
    static bool IsRewardRetry;
    /// Longest wait in seconds of that retry.
    static float RewardRetryWaitTime;
    /// Seconds between two load requests during the retry.
    static float RewardLoadWaitTime;
    /// Rating levels (read by nothing).
    static std::vector<int> RateLevels;
    /// Rating prompts at most (read by nothing).
    static int RateMaxTimes;
    /// Accumulated battle seconds before the rating prompt may show.
    static float RateMinBattleTime;
    /// Rating switch (read by nothing).
    static bool OpenRate;
    /// Diamonds given for rating.
    static int RateDiamond;
    /// Local notifications switched on.
    static bool IsLocalPush;
    /// Store identifier of the application.
    static std::string APP_ID;

    // --- Idle earnings ---

    /// Seconds per earning cycle.
    static float EarningCycleDuration;
    /// Coins per earning cycle before map growth.
    static int EarningCoinPerCycle;
    /// Cycles that accumulate at most (one day).
    static int EarningMaxCycle;
    /// Cycles from which the multiplied collection is offered.
    static int ShowMultiplicityEarningMinCycle;
    /// Multiplier of the multiplied collection.
    static int MultiplicityEarningPower;

    // --- Menu and settings switches ---

    /// Show the frame counter in the menu.
    static bool ShowFPS;
    /// Show the data-wipe button in the menu.
    static bool ShowClearData;
    /// Show the test-area button in the menu.
    static bool ShowGotoArean;
    /// Default of the sound setting.
    static bool IsEnableSound;
    /// Default of the automatic-scope setting.
    static bool DefaultAUTOScope;
    /// Vertical aim scaled by screen height over width.
    static bool IsFastVerticalAim;
    /// HUD damage flashes and gun impacts on actors.
    static bool OpenGreenBlood;
    /// Distance of the scenery culling around the battle camera.
    static float CameraCullDistance;
    /// Extra angle of the scenery culling.
    static float CameraCullAngleExtend;
    /// Scenery culling around the battle camera switched on.
    static bool IsCameraCull;

    // --- Weapons ---

    /// Weapon slots (read by nothing).
    static int WeaponSlotCount;
    /// Weapons selectable for a battle.
    static int MaxSelectWeaponNum;
    /// Weapon offers per shop or reward panel.
    static int WeaponRewardPerShop;
    /// Weapons owned from the start.
    static std::vector<int> DefaultUnlockedWeaponIds;
    /// Grenade given to the player character.
    static int DefualtGrenadeWeaponId;
    /// Default weapon per loadout slot.
    static OrderedMap<int, int> DefaultWeaponIdDic;
    /// Highest weapon level.
    static int WeaponLevelMax;
    /// Level thresholds of the weapon stars.
    static std::vector<int> WeaponLevelStarLibrary;
    /// Read by nothing.
    static int WeaponMaxLevelTrialIntervial;
    /// Highest in-battle level of a slot weapon.
    static int WeaponMaxLevel;
    /// Attack factor per in-battle weapon level.
    static float WeaponAttackLevelFactor;
    /// Chance that a weapon trial offers the maximum level.
    static float WeaponTrialMaxLevelProb;
    /// Base of the grade exponent of the weapon attack.
    static float WeaponGradeAttackFactor;
    /// Start of the accuracy bar of the weapon screens.
    static float WeaponAccuracyProgressStart;
    /// Names of the attachment points in weapon models, by attachment kind.
    static std::vector<std::string> WeaponWidgetPointNames;
    /// Ammunition shown for unlimited weapons.
    static int UnlimitedAmmoCount;
    /// Factor of a gun's reserve ammunition.
    static float DefaultGunInventoryFactor;
    /// Health-loss step of the low-health attack bonus.
    static float AttackFactorBySelfHpStep;
    /// Attack bonus per health-loss step.
    static float AttackFactorBySelfFactor;

    // --- Battle, combat and buffs ---

    /// Player character chosen by default.
    static int DefaultActorId;
    /// Least seconds between two spawns of a batch; also paces the summon queue.
    static float EnemySpawnIntervalMin;
    /// Most seconds between two spawns of a batch.
    static float EnemySpawnIntervalMax;
    /// Head-shot damage factor.
    static float HeadShotFactor;
    /// Coin factor of a head-shot kill.
    static float HeadShotCoinAdditionalFactor;
    /// Coin factor of an assassination kill.
    static float AssassinateCoinAdditionalFactor;
    /// Health share paid for the instant-reload reward.
    static float InstantReloadingHPLostFactor;
    /// Health share paid for the unlimited-ammunition reward.
    static float UnlimitedAmmoMaxHPLostFactor;
    /// Damage factor of the first bullet of a magazine.
    static int FirstBulletDamageFactor;
    /// Damage factor of the last bullet of a magazine.
    static int LastBulletDamageFactor;
    /// Seconds before the protection shield of the battle buff rises again.
    static float ProtectInterval;
    /// Material shown while protected.
    static int ProtectMaterialIndex;
    /// Material shown while invincible after a relive.
    static int ReliveInvincibleMaterialIndex;
    /// Coin factor of the coin radar.
    static float CoinRadarFactor;
    /// Seconds per enemy of a wave's standard duration (time-is-coin reward).
    static float TimeIsCoinFactor;
    /// Wormhole effect.
    static std::string WormholePath;
    /// Explosion chance.
    static float BoomProb;
    /// Weapon record of the explosion.
    static int BoomWeaponInfoId;
    /// Speed factor of slowed enemies.
    static float EnemySpeedSlowFactor;
    /// Seconds of the enemy slow-down.
    static float EnemySpeedSlowDuration;
    /// Chance of the enemy slow-down.
    static float EnemyProbabilitySpeedSlowProb;
    /// Extra fire delay of enemies under time slow.
    static float TimeSlowFireDelay;
    /// Chance of a one-shot kill.
    static float OneShotKillProb;
    /// Health of the life-siphon reward.
    static int LifeSiphonHP;
    /// Effect of the life-siphon reward.
    static std::string LifeSiphonPath;
    /// Actor id of the support drone.
    static int DroneId;
    /// Uses of the greed reward per battle.
    static int GreedMaxTimes;
    /// Share of health lost by the greed reward.
    static float GreedLoseHpFactor;
    /// Times the power-supply reward can be taken.
    static int PowerSupplyMaxTime;
    /// Power-supply factor of the first time.
    static float PowerSupplyFirstFactor;
    /// Power-supply factor of the second time.
    static float PowerSupplySecondFactor;
    /// Power-supply factor of the third time.
    static float PowerSupplyThirdFactor;
    /// Impact effect on shields.
    static std::string HitShieldEffectPath;
    /// Head-shot kill effect.
    static std::string HeadShotKillEffectPath;
    /// Ragdoll force factor of a head-shot kill.
    static float HeadShotKillForceFactor;
    /// Buffs attached to every actor at spawn.
    static std::vector<int> DefaultBuffAttachedIds;
    /// Seconds of special-attack cooldown.
    static float SuperFireCD;
    /// Energy at which the special attack is ready; also added on relive.
    static int ShowSuperFireMinEnergy;
    /// Special-attack energy per normal kill.
    static float NormalKillSuperFireEnergy;
    /// Special-attack energy per head-shot kill.
    static float HeadKillSuperFireEnergy;
    /// Growth factor of the kill energy.
    static float KillSuperFireEnergyFactor;
    /// Kills per step of the kill-energy growth.
    static int KillSuperFireEnergyDan;
    /// Special attacks bought by video per battle.
    static int MaxVideoSuperFireTimesPerBattle;
    /// Relives per wave (negative: no limit).
    static int ReliveMaxTimesPerSubLevel;
    /// Seconds of invincibility after a relive.
    static float ReliveInvincibleDuration;
    /// Health share under which hits flash a warning.
    static float LowHpAttackedWarning;
    /// Seconds after an armour break.
    static float ArmorBreakTime;
    /// Lifting the aim touch stops the armour-break state.
    static bool ArmorBreakTouchUpStop;
    /// The player can not die in the tutorial battle.
    static bool OpenGuideBattleImmuneDead;
    /// Cap of the map index used by the explosive-barrel growth.
    static int MaxEnemyHPGrowLevel;
    /// Period of special waves.
    static int SpecialWaveDan;
    /// Wave number remainder of the support drone with the area-clear shop.
    static int BattleShopRemainder;
    /// Read by nothing.
    static int SmallBOssRemainder;
    /// Chance of related enemy placements.
    static float RelevancedProbBase;
    /// Growth of the chance of related enemy placements.
    static float RelevancedProbGrowFactor;
    /// Waves between area changes set by the remote configuration (0: the maps' own values).
    static int OverrideChangeAreaWaveCount;
    /// The gambler panel is open (also switchable remotely).
    static bool IsOpenGambler;

    // --- Enemy growth and wave spawning ---

    /// Enemy attack factor per big-map index above the first.
    static float EnemyAttackGrowBigMapFactor;
    /// Enemy health factor per big-map index above the first.
    static float EnemyHpGrowBigMapFactor;
    /// Enemy attack factor per wave step.
    static float EnemyAttackGrowWaveFactor;
    /// Enemy health factor per wave step.
    static float EnemyHpGrowWaveFactor;
    /// Waves per enemy attack step.
    static int EnemyAttackGrowWaveDan;
    /// Waves per enemy health step.
    static int EnemyHpGrowWaveDan;
    /// Base number of enemies spawned.
    static int BaseEnemySpawnAmount;
    /// Growth length of the enemy spawn amount.
    static int BaseEnemyGrowLength;

    // --- Coins, diamonds and chests ---

    /// Coins of an ordinary kill.
    static int BaseEnemyDropCoin;
    /// Waves per coin step.
    static float EnemyDropCoinFactor;
    /// Coin multiplier of a boss kill.
    static int BossCoinRatio;
    /// Chance of a diamond drop after a cleared wave.
    static float LevelDiamondDropProb;
    /// Lower and upper bound of the diamond drop after a cleared wave.
    static std::vector<int> DiamondDropCountPerLevel;
    /// Growth of the diamond drop per map.
    static float DiamondDropGrowFactor;
    /// Diamonds per account level gained.
    static int UpLevelAddDiamondRatio;
    /// Diamond-chest opens per day.
    static int DiamondChestMaxTimesOneDay;
    /// Least diamonds of a diamond chest.
    static int DiamondChestRewardMin;
    /// Most diamonds of a diamond chest.
    static int DiamondChestRewardMax;
    /// Growth of the diamonds of a diamond chest.
    static float DiamondChestRewardGrowFactor;
    /// Seconds of cooldown after the n-th diamond-chest open of the day.
    static std::vector<int> DiamondChestIntervals;
    /// Low-chest opens per day.
    static int LowChestMaxTimesOneDay;
    /// Chance that a low chest gives equipment.
    static float LowChestEquipProb;
    /// Seconds of cooldown after the n-th low-chest open of the day.
    static std::vector<int> LowChestIntervals;
    /// Id given by the very first low chest.
    static int FirstLowChestWeaponId;
    /// High-chest opens per day.
    static int HighChestMaxTimesOneDay;
    /// Seconds of the free high-chest cycle.
    static float HighChestRecoverCycle;
    /// Free high-chest opens per cycle.
    static int HighChestFreeTimesOneCycle;
    /// Video opens that raise the high-chest quality at most.
    static int HighChestMaxADProbTimes;
    /// Seconds of high-chest cooldown.
    static float HighChestCD;
    /// Least materials in a chest.
    static int ChestMinDropItemCount;
    /// Most materials in a chest.
    static int ChestMaxDropItemCount;
    /// Cap of the video-open exponent of chest quality weights.
    static int ChestMaxDropAdCount;
    /// A chest drop of this quality or better resets the video-open count.
    static int ChestResetQuality;
    /// Diamonds of a boss chest.
    static int BossChestDiamond;
    /// Growth of the diamonds of a boss chest.
    static float BossChestDiamondGrowFactor;
    /// Read by nothing.
    static int BossChestMaterialMin;
    /// Read by nothing.
    static int BossChestMaterialMax;
    /// Equipment drops in battle.
    static std::shared_ptr<BattleDropInfo> BattleEquipDropInfo;
    /// Material drops in battle.
    static std::shared_ptr<BattleDropInfo> BattleItemDropInfo;
    /// Quality weights of battle drops, by quality.
    static std::vector<std::shared_ptr<QualityInfo>> BattleQualityInfos;
    /// Quality weights of low chests (quality 0 only).
    static std::vector<std::shared_ptr<QualityInfo>> LowChestQualityInfo;
    /// Quality weights of high chests and secret-mission rewards.
    static std::vector<std::shared_ptr<QualityInfo>> HighChestQualityInfo;

    // --- Experience ---

    /// Highest in-battle level.
    static int BattleLevelMax;
    /// Experience of battle level 0 (GetBattleLevelExp).
    static int BaseBattleLevelExp;
    /// Experience growth per battle level (GetBattleLevelExp).
    static int BattleLevelExpGrow;
    /// Base account experience per level (GetUserLevelExp).
    static int BaseExpPerUserLevel;
    /// Account experience growth per level (GetUserLevelExp).
    static int BaseGrowExpPerUserLevel;
    /// Levels per account experience step (GetUserLevelExp).
    static float ExpPerUserLevelDanFactor;
    /// Base account experience per cleared wave.
    static int BaseExpPerWave;
    /// Growth factor of the account experience per wave.
    static float BaseExpGrowFactor;
    /// Waves per step of the account experience per wave.
    static float ExpDanFactor;

    // --- Area-clear shop and tutorial thresholds ---

    /// Offers per area-clear shop refresh.
    static int BattleShopItemCount;
    /// Rewards always offered by the area-clear shop.
    static std::vector<int> BattleShopFixedItemIds;
    /// Price growth per purchase in the area-clear shop.
    static float AreaClearItemBuyTimesGrowFactor;
    /// Diamonds of the first area-clear shop refresh.
    static int BaseRefreshAreaClearShopDiamond;
    /// Growth of the refresh price.
    static float AreaClearRefreshTimesGrowFactor;
    /// Refreshes of the area-clear shop at most.
    static int RefreshBattleShopMaxBuyTimes;
    /// Coins from which the shop tutorial starts.
    static int BattleShopGuideMinCoin;
    /// Diamonds from which the talent tutorial starts.
    static int TalentGuideMinDiamond;
    /// Read by nothing.
    static int FirstTalentId;

    // --- Module unlocks ---

    /// Account level that opens the chest module.
    static int ChestUnlockLevel;
    /// Read by nothing.
    static int PassiveTalentUnLockLevel;
    /// Account level from which the high-chest tutorial may start.
    static int HighChestGuideUnlockLevel;
    /// Account level that opens the equipment module.
    static int WeaponUnlockLevel;
    /// Map progress index that opens the equipment module.
    static int WeaponUnlockPassMapIndex;
    /// The rating module opens once the passed-map index exceeds this.
    static int OpenCommentGuidePassedLevel;
    /// Source text of the map name shown in the chest unlock hint.
    static std::string ChestUnLockPassMap;
    /// Read by nothing.
    static std::string PassiveTalentUnLockPassMap;

    // --- Talents and equipment ---

    /// Price growth per talent purchase (PassiveTalentBuyPrice).
    static float PassiveTalentGrowRatio;
    /// Price of the first talent purchase (PassiveTalentBuyPrice).
    static int PassiveTalentDefaultPrice;
    /// Pieces merged into one of the next quality.
    static int CompoundEquipsCount;
    /// Highest equipment quality.
    static int MaxEquipQuality;
    /// The equipment slots each body part may occupy.
    static std::map<EquipPartType, std::vector<int>> UserDefaultSlotTypeDic;
    /// Levels per step of the equipment material cost.
    static int EquipLevelUpItemDan;
    /// Growth per step of the equipment material cost.
    static float EquipLevelUpItemGrowFactor;
    /// Levels priced linearly in diamonds.
    static int EquipLevelUpDiamondDanFactor;
    /// Levels per doubling of the diamond cost above the linear range.
    static int EquipLevelUpDiamondDan;
    /// Diamonds per level in the linear range.
    static int EquipLevelUpDiamondFactor1;
    /// Diamonds per level above the linear range before doubling.
    static int EquipLevelUpDiamondFactor2;

    // --- Bonus UFO ---

    /// Seconds between UFO appearances.
    static float UFOSpawnInterval;
    /// Every n-th UFO offers a weapon.
    static int UFORewardWeaponInterval;
    /// Weapons the UFO may offer.
    static std::vector<int> UFORewardWeaponIds;

    // --- Enemy position hints ---

    /// Distance at which the hint scale is smallest.
    static float EnemyTipDistanceMax;
    /// Distance at which the hint scale is largest.
    static float EnemyTipDistanceMin;
    /// Largest hint scale.
    static float EnemyTipScaleMax;
    /// Smallest hint scale.
    static float EnemyTipScaleMin;

    // --- Table variants ---

    /// Variant of the big-map table and the tutorial steps ("B" selects B, anything else A).
    static std::string BigMapConfigVersion;
    /// Variant of the weapon and level-up-reward tables ("B" selects B, anything else A).
    static std::string WeaponAmmoVersion;

    // --- Colours and letters ---

    /// HTML colours of equipment backgrounds by quality.
    static std::vector<std::string> EquipQualityBgColor;
    /// HTML colours of equipment texts by quality.
    static std::vector<std::string> EquipQualityTextColor;
    /// HTML colours of battle weapon levels.
    static std::vector<std::string> WeaponBattleQualityTextColor;
    /// The battle weapon level colours with alpha 0x66.
    static std::vector<std::string> WeaponBattleQualityTextColorAlpha;
    /// Floating-point colours of equipment qualities 1 to 4.
    static std::vector<ColorInfo> ColorInfoList;
    /// The capital letters "A" to "Z".
    static std::vector<std::string> LetterLibrary;

    // --- Small tables ---

    /// The seven login rewards in day order.
    static std::vector<std::shared_ptr<RewardInfo>> LoginRewards;
    /// The optics per scope id.
    static std::map<int, std::shared_ptr<ScopeInfo>> ScopeInfos;
    /// Tutorial steps of the A variant, in table order.
    static std::vector<std::shared_ptr<GuideStaticData>> GuideStaticDatas_A;
    /// Tutorial steps of the B variant, in table order.
    static std::vector<std::shared_ptr<GuideStaticData>> GuideStaticDatas_B;

    // --- Properties and formulas ---

    /// The won battles before the next interstitial: the current entry of `_levelSucceedVideos`
    /// (0 when the list is empty; an index past a shortened list wraps around).
    static int LevelSucceedVideo();
    /// The tutorial steps in use: the B table when `BigMapConfigVersion` is exactly "B", else the A table.
    static const std::vector<std::shared_ptr<GuideStaticData>>& GuideStaticDatas();
    /// Moves the rotation of `_levelSucceedVideos` on by one, back to 0 at the end.
    static void UpdateLastLevelSucceedVideosIndex();
    /// Account experience needed to leave `level`.
    static int GetUserLevelExp(int level);
    /// Battle experience needed to leave battle level `level`.
    static int GetBattleLevelExp(int level);
    /// Diamond-chest cooldown in seconds after today's opens (`DiamondChestMaxTimesOneDay` less
    /// `UserData::RemainDiamondChestTimes`, the daily maximum when negative), capped at the last entry of
    /// `DiamondChestIntervals`; 0 for an empty table.
    static float DiamondChestCD();
    /// Low-chest cooldown in seconds, the same way from `LowChestMaxTimesOneDay`,
    /// `UserData::RemainLowChestTimes` and `LowChestIntervals`.
    static float LowChestCD();
    /// Price of a talent level: ceil(growRatio ^ level * defaultPrice) with the multiply formula, else
    /// defaultPrice + ceil(level * growRatio).
    static int CalculaeTalentBuyPrice(int defaultPrice, float growRatio, int level, bool useMultiplyFormula);
    /// Price of the next talent purchase after `UserData::TalentBuyTimes` purchases (0 before the first):
    /// ceil(PassiveTalentGrowRatio ^ (TalentBuyTimes - 1) * PassiveTalentDefaultPrice).
    static int PassiveTalentBuyPrice();
    /// Materials for the equipment level-up from `level`.
    static int GetEquipLevelUpCostItemCount(int level);
    /// Diamonds for the equipment level-up from `level` (saturates at the int range).
    static int GetEquipLevelUpCostDiamondCount(int level);

    /// Puts every value back to its built-in one.
    static void ResetToDefaults();
};

}  // namespace game
