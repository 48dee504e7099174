#pragma once

// The remote configuration: a JSON object whose keys are the fields below, downloaded once per start and
// cached as a user file, copied key by key into the tuning constants (StaticDatas).
//
// The file comes from outside, so it is read leniently and applied with checks: a key whose value has the
// wrong JSON type, or a value the game cannot use (an empty list where the game indexes one, a zero
// divisor, a non-positive experience requirement), keeps the constant's current value and is warned about
// by key; every other key still applies. A key the file omits takes the default below, like any other value.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/BattleDropInfo.h"
#include "game/data/QualityInfo.h"
#include "game/data/ScopeInfo.h"

namespace engine {
class SettingsStore;
}

namespace game {

// Every key of the file in declaration order: (type, name, default).
#define REDOUBT_GAME_CONFIG_FIELDS(X)                                                                        \
    X(bool, IsUpdateNow, true)                                                                               \
    X(bool, IsUpdateEvery, true)                                                                             \
    X(bool, IsInsterstitial, true)                                                                           \
    X(bool, IsBanner, true)                                                                                  \
    X(int, targetFrameRate, 60)                                                                              \
    X(float, RewardRetryWaitTime, 5.0f)                                                                      \
    X(float, RewardLoadWaitTime, 3.0f)                                                                       \
    X(bool, IsRewardRetry, true)                                                                             \
    X(bool, OpenGreenBlood, true)                                                                            \
    X(float, EnemyAttackGrowBigMapFactor, 1.5f)                                                              \
    X(float, EnemyAttackGrowWaveFactor, 1.1f)                                                                \
    X(int, EnemyAttackGrowWaveDan, 5)                                                                        \
    X(float, EnemyHpGrowBigMapFactor, 1.5f)                                                                  \
    X(float, EnemyHpGrowWaveFactor, 1.3f)                                                                    \
    X(int, EnemyHpGrowWaveDan, 3)                                                                            \
    X(int, BaseEnemyDropCoin, 20)                                                                            \
    X(int, BossCoinRatio, 100)                                                                               \
    X(float, EnemyDropCoinFactor, 10.0f)                                                                     \
    X(float, LevelDiamondDropProb, 0.5f)                                                                     \
    X(std::vector<int>, DiamondDropCountPerLevel, (std::vector<int>{10, 20}))                                \
    X(float, DiamondDropGrowFactor, 1.2f)                                                                    \
    X(int, DiamondChestRewardMin, 200)                                                                       \
    X(int, DiamondChestRewardMax, 300)                                                                       \
    X(float, DiamondChestRewardGrowFactor, 1.2f)                                                             \
    X(std::vector<int>, DiamondChestIntervals, (std::vector<int>{0, 60, 240, 540, 1140, 3600, 7200, 14400})) \
    X(int, BattleLevelMax, 9)                                                                                \
    X(int, DiamondChestFreeTimesOneDay, 5)                                                                   \
    X(int, DiamondChestMaxTimesOneDay, 8)                                                                    \
    X(float, DiamondChestCD, 120.0f)                                                                         \
    X(int, LowChestFreeTimesOneDay, 5)                                                                       \
    X(int, LowChestMaxTimesOneDay, 8)                                                                        \
    X(float, LowChestCD, 120.0f)                                                                             \
    X(float, LowChestEquipProb, 0.3f)                                                                        \
    X(std::vector<int>, LowChestIntervals, (std::vector<int>{0, 180, 360, 660, 1260, 3600, 7200, 14400}))    \
    X(int, HighChestMaxTimesOneDay, 5)                                                                       \
    X(float, HighChestRecoverCycle, 86400.0f)                                                                \
    X(int, HighChestFreeTimesOneCycle, 1)                                                                    \
    X(int, HighChestMaxADProbTimes, 5)                                                                       \
    X(float, HighChestCD, 120.0f)                                                                            \
    X(int, BaseBattleLevelExp, 100)                                                                          \
    X(int, BattleLevelExpGrow, 90)                                                                           \
    X(int, BaseEnemySpawnAmount, 3)                                                                          \
    X(int, BaseEnemyGrowLength, 3)                                                                           \
    X(int, ReliveMaxTimesPerSubLevel, 1)                                                                     \
    X(float, RateMinBattleTime, 300.0f)                                                                      \
    X(bool, OpenRate, false)                                                                                 \
    X(int, RateDiamond, 500)                                                                                 \
    X(int, UpLevelAddDiamondRatio, 100)                                                                      \
    X(float, LowHpAttackedWarning, 0.1f)                                                                     \
    X(float, AreaClearItemBuyTimesGrowFactor, 1.5f)                                                          \
    X(int, BaseRefreshAreaClearShopDiamond, 100)                                                             \
    X(float, AreaClearRefreshTimesGrowFactor, 1.5f)                                                          \
    X(int, RefreshBattleShopMaxBuyTimes, 3)                                                                  \
    X(float, ReliveInvincibleDuration, 5.0f)                                                                 \
    X(int, ShowSuperFireMinEnergy, 500)                                                                      \
    X(int, NormalKillSuperFireEnergy, 10)                                                                    \
    X(int, HeadKillSuperFireEnergy, 15)                                                                      \
    X(float, KillSuperFireEnergyFactor, 0.25f)                                                               \
    X(int, KillSuperFireEnergyDan, 10)                                                                       \
    X(int, BattleShopItemCount, 4)                                                                           \
    X(std::vector<int>, BattleShopFixedItemIds, (std::vector<int>{1005, 1016}))                              \
    X(int, BattleShopGuideMinCoin, 2000)                                                                     \
    X(int, FirstTalentId, 1043)                                                                              \
    X(float, EnemyTipDistanceMax, 20.0f)                                                                     \
    X(float, EnemyTipDistanceMin, 3.0f)                                                                      \
    X(float, EnemyTipScaleMax, 1.5f)                                                                         \
    X(float, EnemyTipScaleMin, 0.5f)                                                                         \
    X(int, FirstLowChestWeaponId, 10001)                                                                     \
    X(float, AttackFactorBySelfHpStep, 0.2f)                                                                 \
    X(float, AttackFactorBySelfFactor, 0.1f)                                                                 \
    X(int, ChestUnlockLevel, 2)                                                                              \
    X(int, PassiveTalentUnLockLevel, 5)                                                                      \
    X(int, HighChestGuideUnlockLevel, 10)                                                                    \
    X(int, WeaponUnlockLevel, 10)                                                                            \
    X(int, WeaponUnlockPassMapIndex, 4)                                                                      \
    X(float, PassiveTalentGrowRatio, 1.1f)                                                                   \
    X(int, PassiveTalentDefaultPrice, 400)                                                                   \
    X(int, EquipLevelUpItemDan, 10)                                                                          \
    X(float, EquipLevelUpItemGrowFactor, 1.15f)                                                              \
    X(int, EquipLevelUpDiamondDanFactor, 25)                                                                 \
    X(int, EquipLevelUpDiamondDan, 10)                                                                       \
    X(int, EquipLevelUpDiamondFactor1, 200)                                                                  \
    X(int, EquipLevelUpDiamondFactor2, 500)                                                                  \
    X(bool, OpenGuideBattleImmuneDead, true)                                                                 \
    X(float, DefaultGunInventoryFactor, 1.0f)                                                                \
    X(int, MaxVideoSuperFireTimesPerBattle, 3)                                                               \
    X(int, BossChestDiamond, 70)                                                                             \
    X(float, BossChestDiamondGrowFactor, 1.2f)                                                               \
    X(int, BossChestMaterialMin, 2)                                                                          \
    X(int, BossChestMaterialMax, 4)                                                                          \
    X(std::string, BigMapConfigVersion, "B")                                                                 \
    X(std::string, WeaponAmmoVersion, "A")                                                                   \
    X(int, OverrideChangeAreaWaveCount, 0)                                                                   \
    X(float, RelevancedProbBase, 0.0f)                                                                       \
    X(float, RelevancedProbGrowFactor, 0.01f)                                                                \
    X(int, OpenCommentGuidePassedLevel, 3)                                                                   \
    X(int, WeaponMaxLevel, 4)                                                                                \
    X(float, WeaponAttackLevelFactor, 1.2f)                                                                  \
    X(float, WeaponTrialMaxLevelProb, 0.001f)                                                                \
    X(float, WeaponGradeAttackFactor, 1.2f)                                                                  \
    X(bool, DefaultAUTOScope, true)                                                                          \
    X(float, ArmorBreakTime, 2.0f)                                                                           \
    X(bool, ArmorBreakTouchUpStop, true)                                                                     \
    X(int, UFORewardWeaponInterval, 6)                                                                       \
    X(std::vector<int>, UFORewardWeaponIds,                                                                  \
      (std::vector<int>{108103, 100302, 100402, 110103, 100102, 103302, 102202, 110203, 101303, 103404}))    \
    X(int, BaseExpPerUserLevel, 400)                                                                         \
    X(int, BaseGrowExpPerUserLevel, 100)                                                                     \
    X(float, ExpPerUserLevelDanFactor, 5.0f)                                                                 \
    X(int, BaseExpPerWave, 10)                                                                               \
    X(float, BaseExpGrowFactor, 1.2f)                                                                        \
    X(float, ExpDanFactor, 2.0f)                                                                             \
    X(int, ChestMaxDropItemCount, 10)                                                                        \
    X(int, ChestMinDropItemCount, 2)                                                                         \
    X(int, ChestMaxDropAdCount, 5)                                                                           \
    X(int, ChestResetQuality, 3)                                                                             \
    X(std::shared_ptr<BattleDropInfo>, BattleEquipDropInfo, nullptr)                                         \
    X(std::shared_ptr<BattleDropInfo>, BattleItemDropInfo, nullptr)                                          \
    X(std::vector<std::shared_ptr<QualityInfo>>, BattleQualityInfos, {})                                     \
    X(std::vector<std::shared_ptr<QualityInfo>>, ChestQualityInfo, {})                                       \
    X(GameConfigScopeMap, ScopeInfos, {})                                                                    \
    X(bool, ShowFPS, false)                                                                                  \
    X(bool, ShowClearData, false)                                                                            \
    X(bool, ShowGotoArean, false)                                                                            \
    X(bool, IsFastVerticalAim, true)                                                                         \
    X(bool, IsEnableSound, true)                                                                             \
    X(bool, IsCheckAge, false)                                                                               \
    X(bool, IsCheckRegion, false)                                                                            \
    X(float, CameraCullDistance, 130.0f)                                                                     \
    X(float, CameraCullAngleExtend, 10.0f)                                                                   \
    X(bool, IsCameraCull, true)                                                                              \
    X(int, WaveInsterstialCount, 2)                                                                          \
    X(int, LevelFailedVideo, 3)                                                                              \
    X(int, LevelVideoStart, 5)                                                                               \
    X(std::vector<int>, _levelSucceedVideos, (std::vector<int>{2, 2}))                                       \
    X(std::vector<int>, RateLevels, (std::vector<int>{2, 4}))                                                \
    X(int, RateMaxTimes, 2)                                                                                  \
    X(bool, IsOpenGambler, false)                                                                            \
    X(bool, IsLocalPush, false)

using GameConfigScopeMap = std::map<int, std::shared_ptr<ScopeInfo>>;

/// One remote configuration file as read: every key with its value or default.
class GameConfig {
public:
#define REDOUBT_GAME_CONFIG_DECLARE(Type, Name, Default) Type Name = Default;
    REDOUBT_GAME_CONFIG_FIELDS(REDOUBT_GAME_CONFIG_DECLARE)
#undef REDOUBT_GAME_CONFIG_DECLARE

    /// Keys whose value had the wrong JSON type, with that value as read; they keep the constant's value
    /// when applied, and are written back as they came so a cached copy is refused the same way.
    std::map<std::string, nlohmann::ordered_json> rejected;

    /// Reads a configuration from parsed JSON. Anything but an object is refused (none); a key of the wrong
    /// type is warned about by name and recorded in `rejected`.
    static std::optional<GameConfig> FromJson(const nlohmann::ordered_json& j);
    /// Parses text (plain JSON); none, with a warning, for text that is not a JSON object.
    static std::optional<GameConfig> Parse(std::string_view text);
    /// The whole configuration as JSON, every key present, in declaration order.
    nlohmann::ordered_json ToJson() const;
};

/// Services the apply step reaches beyond the tuning constants; each may be absent (tests, tools).
struct GameConfigApplyContext {
    /// The settings store, asked whether the player has chosen a sound setting.
    engine::SettingsStore* settings = nullptr;
    /// True once the platform has answered its advertising-identifier request.
    bool requestedIDFA = false;
};

/// What the apply step calls above the data layer, installed by those who own it: the launcher its ad
/// preloads and notification registration at start-up, the main menu its hooks while it exists (it clears
/// them when it goes). An empty call-out is skipped; with no menu the apply step says so in a debug line.
struct GameConfigCallouts {
    /// The launcher's interstitial preload (at most once per process).
    static inline std::function<void()> PreloadInsterstitial;
    /// The launcher's banner preload (at most once per process).
    static inline std::function<void()> PreloadBanner;
    /// The launcher's local-notification pre-registration.
    static inline std::function<void()> PreregisterNotificaton;
    /// The menu's account-level display refresh; installed exactly while the main menu exists.
    static inline std::function<void()> MenuUpdateUserLevel;
    /// The menu's refresh of its configuration-dependent controls.
    static inline std::function<void()> MenuUpdateGameConfig;
    /// True when the menu's state is Ready (0).
    static inline std::function<bool()> MenuIsReady;
    /// Forgets every call-out (tests).
    static void Reset() {
        PreloadInsterstitial = nullptr;
        PreloadBanner = nullptr;
        PreregisterNotificaton = nullptr;
        MenuUpdateUserLevel = nullptr;
        MenuUpdateGameConfig = nullptr;
        MenuIsReady = nullptr;
    }
};

/// Copies a configuration into the tuning constants in the fixed order, with the checks above; `fetch` is
/// true for a freshly downloaded configuration.
void DoUpdateConfig(const GameConfig& config, bool fetch, const GameConfigApplyContext& context = {});

}  // namespace game
