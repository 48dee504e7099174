/*
 * Turns a JSON configuration into a GameConfig and applies it to the running game. Parse hands its
 * result to FromJson, which fills the fields one by one and remembers refused values in rejected.
 * DoUpdateConfig copies the accepted fields into StaticDatas and then carries out the changes that
 * need more than a copy. Its order matters: the map and weapon variants are switched before the
 * wave override edits the map list, and the menu and the preloads come after them so that they
 * work with the new values. ToJson writes a configuration back, refused values included.
 */
#include "game/data/config/GameConfig.h"

#include <cmath>

#include "engine/app/App.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/store/SettingsStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/JsonRead.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"

namespace game {

namespace {

using engine::Log;
using Json = nlohmann::ordered_json;

// Reads the keys that are present; a value of the wrong type keeps the default and is recorded.
class LenientReader {
public:
    // Both arguments are held by reference and must outlive the reader.
    LenientReader(const Json& j, GameConfig& config) : j_(j), config_(config) {}

    template <class T>
    void operator()(std::string_view key, T& out) {
        auto it = j_.find(key);
        if (it == j_.end()) return;
        // A failed conversion may already have changed part of the output, a half-filled list for
        // instance, so the old value is saved and put back in the handler.
        T kept = out;
        try {
            JsonRead::Get(*it, out);
        } catch (const std::exception& e) {
            out = std::move(kept);
            // The raw value is kept under its key, which lets Copy skip the field and ToJson
            // return what the file contained.
            config_.rejected.emplace(std::string(key), *it);
            Log::Warning("GameConfig: \"{}\" ignored, keeping the built-in value: {}", key, e.what());
        }
    }

private:
    const Json& j_;
    GameConfig& config_;
};

// The field list macro calls io once per field, with the member name as the JSON key. A field
// added to that list is therefore read and written without a change here, but it reaches the game
// only once DoUpdateConfig handles it.
template <class Io>
void Fields(Io& io, GameConfig& c) {
#define REDOUBT_GAME_CONFIG_VISIT(Type, Name, Default) io(#Name, c.Name);
    REDOUBT_GAME_CONFIG_FIELDS(REDOUBT_GAME_CONFIG_VISIT)
#undef REDOUBT_GAME_CONFIG_VISIT
}

// Copies one value unless the file's value was refused or fails the check; a failed check is warned about.
template <class T, class U>
void Copy(const GameConfig& c, const char* key, const T& value, U& target, const char* check = nullptr) {
    // Tested first because a refused value has already been warned about. A key that was merely
    // absent is not in rejected, so its default is copied over whatever the target held.
    if (c.rejected.contains(key)) return;
    if (check) {
        // A non-null check is the reason for refusal and completes the sentence in the log; the
        // target keeps the value it had before the call.
        Log::Warning("GameConfig: \"{}\" {}, keeping the built-in value", key, check);
        return;
    }
    // The cast allows the configuration and StaticDatas to hold the same setting in different
    // types.
    target = static_cast<U>(value);
}

// Returns null when the value is usable, as the other checks do. Infinity and NaN are refused
// along with zero.
const char* NonZero(float v) {
    return v == 0.0f || !std::isfinite(v) ? "is a divisor of zero" : nullptr;
}
const char* Positive(int v) {
    return v <= 0 ? "is not a positive experience requirement" : nullptr;
}
// Zero passes, meaning that the requirement does not grow.
const char* NotNegative(int v) {
    return v < 0 ? "is a negative experience growth" : nullptr;
}
// The size needed depends on the caller: a list of one value passes with n = 1 but is refused with
// n = 2.
const char* AtLeast(const std::vector<int>& v, std::size_t n) {
    return v.size() < n ? (n == 1 ? "is an empty list" : "holds too few values") : nullptr;
}

}  // namespace

std::optional<GameConfig> GameConfig::FromJson(const Json& j) {
    // Only a non-object fails as a whole. An empty object gives a configuration made up of
    // defaults, and a bad single value costs only that field.
    if (!j.is_object()) {
        Log::Warning("GameConfig: the configuration is not a JSON object but {}", j.type_name());
        return std::nullopt;
    }
    GameConfig config;
    LenientReader in(j, config);
    Fields(in, config);
    return config;
}

// Malformed text and valid JSON that is not an object both end in nullopt, each with its own
// warning.
std::optional<GameConfig> GameConfig::Parse(std::string_view text) {
    std::string error;
    auto j = engine::JsonInput::Parse<Json>(text, error);
    if (!j) {
        Log::Warning("GameConfig: the configuration is not JSON: {}", error);
        return std::nullopt;
    }
    return FromJson(*j);
}

Json GameConfig::ToJson() const {
    Json j;
    JsonWriter out(j);
    // Fields takes a non-const reference because it also serves reading, hence the cast; the
    // writer must leave the fields unchanged.
    Fields(out, const_cast<GameConfig&>(*this));
    // Runs after the fields so that the raw values replace the defaults written for the same keys.
    // Reading the output again then refuses the same values instead of losing them.
    for (const auto& [key, raw] : rejected) j[key] = raw;
    return j;
}

// Applies a configuration to the shared static state; it can be called again with a newer one, and
// the map and weapon variants react only when their version differs from the current one.
void DoUpdateConfig(const GameConfig& c, bool fetch, const GameConfigApplyContext& context) {
    using S = StaticDatas;
// Relies on the member having the same name in GameConfig and StaticDatas, and that name is also
// the key looked up in rejected.
#define COPY(Name) Copy(c, #Name, c.Name, S::Name)
#define COPY_IF(Name, check) Copy(c, #Name, c.Name, S::Name, check)
    // 1. The plain copies.
    COPY(IsInsterstitial);
    COPY(IsBanner);
    if (!c.rejected.contains("targetFrameRate") && c.targetFrameRate > 0 &&
        c.targetFrameRate != S::targetFrameRate) {
        // The new rate is stored even when no application is running; the frame loop is told only
        // if there is one.
        S::targetFrameRate = c.targetFrameRate;
        if (auto* app = engine::App::Current()) app->Loop().SetTargetFrameRate(c.targetFrameRate);
    }
    COPY(RewardRetryWaitTime);
    COPY(RewardLoadWaitTime);
    COPY(IsRewardRetry);
    COPY(OpenGreenBlood);
    COPY(EnemyAttackGrowBigMapFactor);
    COPY(EnemyAttackGrowWaveFactor);
    // The casts let one check serve integer and floating-point divisors.
    COPY_IF(EnemyAttackGrowWaveDan, NonZero(float(c.EnemyAttackGrowWaveDan)));
    COPY(EnemyHpGrowBigMapFactor);
    COPY(EnemyHpGrowWaveFactor);
    COPY_IF(EnemyHpGrowWaveDan, NonZero(float(c.EnemyHpGrowWaveDan)));
    COPY(BaseEnemyDropCoin);
    COPY(BossCoinRatio);
    COPY(EnemyDropCoinFactor);
    COPY(LevelDiamondDropProb);
    // At least two entries are required; a list with one is refused and the current list stays.
    COPY_IF(DiamondDropCountPerLevel, AtLeast(c.DiamondDropCountPerLevel, 2));
    COPY(DiamondDropGrowFactor);
    COPY(DiamondChestRewardMin);
    COPY(DiamondChestRewardMax);
    COPY(DiamondChestRewardGrowFactor);
    COPY_IF(DiamondChestIntervals, AtLeast(c.DiamondChestIntervals, 1));
    COPY(BattleLevelMax);
    COPY(DiamondChestMaxTimesOneDay);
    COPY(LowChestMaxTimesOneDay);
    COPY(LowChestEquipProb);
    COPY_IF(LowChestIntervals, AtLeast(c.LowChestIntervals, 1));
    COPY(HighChestMaxTimesOneDay);
    COPY(HighChestRecoverCycle);
    COPY(HighChestFreeTimesOneCycle);
    COPY(HighChestMaxADProbTimes);
    COPY(HighChestCD);
    COPY_IF(BaseBattleLevelExp, Positive(c.BaseBattleLevelExp));
    COPY_IF(BattleLevelExpGrow, NotNegative(c.BattleLevelExpGrow));
    COPY(BaseEnemySpawnAmount);
    COPY(BaseEnemyGrowLength);
    COPY(ReliveMaxTimesPerSubLevel);
    COPY(RateMinBattleTime);
    COPY(OpenRate);
    COPY(RateDiamond);
    COPY(UpLevelAddDiamondRatio);
    COPY(LowHpAttackedWarning);
    COPY(AreaClearItemBuyTimesGrowFactor);
    COPY(BaseRefreshAreaClearShopDiamond);
    COPY(AreaClearRefreshTimesGrowFactor);
    COPY(RefreshBattleShopMaxBuyTimes);
    COPY(ReliveInvincibleDuration);
    COPY(ShowSuperFireMinEnergy);
    COPY(NormalKillSuperFireEnergy);
    COPY(HeadKillSuperFireEnergy);
    COPY(KillSuperFireEnergyFactor);
    COPY_IF(KillSuperFireEnergyDan, NonZero(float(c.KillSuperFireEnergyDan)));
    COPY(BattleShopItemCount);
    // Copied without a size check, so an empty list replaces the current one.
    COPY(BattleShopFixedItemIds);
    COPY(BattleShopGuideMinCoin);
    COPY(FirstTalentId);
    COPY(EnemyTipDistanceMax);
    COPY(EnemyTipDistanceMin);
    COPY(EnemyTipScaleMax);
    COPY(EnemyTipScaleMin);
    COPY(FirstLowChestWeaponId);
    COPY(AttackFactorBySelfHpStep);
    COPY(AttackFactorBySelfFactor);
    COPY(ChestUnlockLevel);
    COPY(PassiveTalentUnLockLevel);
    COPY(HighChestGuideUnlockLevel);
    COPY(WeaponUnlockLevel);
    COPY(WeaponUnlockPassMapIndex);
    COPY(PassiveTalentGrowRatio);
    COPY(PassiveTalentDefaultPrice);
    COPY_IF(EquipLevelUpItemDan, NonZero(float(c.EquipLevelUpItemDan)));
    COPY(EquipLevelUpItemGrowFactor);
    COPY(EquipLevelUpDiamondDanFactor);
    COPY_IF(EquipLevelUpDiamondDan, NonZero(float(c.EquipLevelUpDiamondDan)));
    COPY(EquipLevelUpDiamondFactor1);
    COPY(EquipLevelUpDiamondFactor2);
    COPY(OpenGuideBattleImmuneDead);
    COPY(DefaultGunInventoryFactor);
    COPY(MaxVideoSuperFireTimesPerBattle);
    COPY(BossChestDiamond);
    COPY(BossChestDiamondGrowFactor);
    COPY(BossChestMaterialMin);
    COPY(BossChestMaterialMax);
    COPY(RelevancedProbBase);
    COPY(RelevancedProbGrowFactor);
    COPY(OpenCommentGuidePassedLevel);
    COPY(WeaponMaxLevel);
    COPY(WeaponAttackLevelFactor);
    COPY(WeaponTrialMaxLevelProb);
    COPY(WeaponGradeAttackFactor);
    COPY(DefaultAUTOScope);
    COPY(ArmorBreakTime);
    COPY(ArmorBreakTouchUpStop);
    COPY_IF(UFORewardWeaponInterval, NonZero(float(c.UFORewardWeaponInterval)));
    // An empty list counts as not configured and leaves the current ids in place without a
    // warning.
    if (!c.UFORewardWeaponIds.empty()) COPY(UFORewardWeaponIds);
    COPY_IF(BaseExpPerUserLevel, Positive(c.BaseExpPerUserLevel));
    COPY_IF(BaseGrowExpPerUserLevel, NotNegative(c.BaseGrowExpPerUserLevel));
    COPY_IF(ExpPerUserLevelDanFactor, NonZero(c.ExpPerUserLevelDanFactor));
    COPY_IF(BaseExpPerWave, Positive(c.BaseExpPerWave));
    COPY(BaseExpGrowFactor);
    COPY_IF(ExpDanFactor, NonZero(c.ExpDanFactor));
    COPY(ChestMaxDropItemCount);
    COPY(ChestMinDropItemCount);
    COPY(ChestMaxDropAdCount);
    COPY(ChestResetQuality);
    // The drop records and quality tables below follow the same rule: a null or empty one keeps
    // what StaticDatas already has.
    if (c.BattleEquipDropInfo) COPY(BattleEquipDropInfo);
    if (c.BattleItemDropInfo) COPY(BattleItemDropInfo);
    if (!c.BattleQualityInfos.empty()) COPY(BattleQualityInfos);
    // Written out because the target has another name. The key must stay the configuration's own,
    // since rejected is filled with the names from the file.
    if (!c.ChestQualityInfo.empty()) Copy(c, "ChestQualityInfo", c.ChestQualityInfo, S::HighChestQualityInfo);
    if (!c.ScopeInfos.empty()) COPY(ScopeInfos);
    COPY(ShowFPS);
    COPY(ShowClearData);
    COPY(ShowGotoArean);
    COPY(IsFastVerticalAim);
    COPY(IsEnableSound);
    COPY(CameraCullDistance);
    COPY(CameraCullAngleExtend);
    COPY(IsCameraCull);
    COPY(WaveInsterstialCount);
    COPY(LevelFailedVideo);
    COPY(LevelVideoStart);
    // An empty list is refused with a warning here, while the optional tables above are passed
    // over silently.
    COPY_IF(_levelSucceedVideos, AtLeast(c._levelSucceedVideos, 1));
    COPY(RateLevels);
    COPY(RateMaxTimes);
    COPY(IsOpenGambler);
    COPY(IsLocalPush);
#undef COPY
#undef COPY_IF

    // 2. The sound default, unless the player has chosen one (saved with the profile later).
    if (!c.rejected.contains("IsEnableSound") && context.settings &&
        !context.settings->HasKey("IsEnableSound") && c.IsEnableSound != UserData::EnableSound) {
        // Reached only with a settings store that has no saved choice; without a store the current
        // setting stays.
        UserData::EnableSound = c.IsEnableSound;
    }

    // 3. The big-map variant.
    if (!c.rejected.contains("BigMapConfigVersion") && !c.BigMapConfigVersion.empty() &&
        c.BigMapConfigVersion != S::BigMapConfigVersion) {
        // Stored before the event is triggered, so a listener that reads the version finds the new
        // one. An unchanged version does not trigger the event.
        S::BigMapConfigVersion = c.BigMapConfigVersion;
        EventDispatcher::TriggerEvent(Texts::EventRefreshMapContent);
        // A menu already Ready has read its tutorial steps: they are read again against the new table.
        if (GameConfigCallouts::MenuIsReady && GameConfigCallouts::MenuIsReady())
            UserData::LoadGuideInfoDic();
    }

    // 4. The weapon variant.
    if (!c.rejected.contains("WeaponAmmoVersion") && !c.WeaponAmmoVersion.empty() &&
        c.WeaponAmmoVersion != S::WeaponAmmoVersion) {
        S::WeaponAmmoVersion = c.WeaponAmmoVersion;
        // The version is already set when both tables are loaded again, the weapons before the
        // level-up rewards.
        GameDataManager::LoadWeaponInfos();
        GameDataManager::LoadLevelUpRewardInfos();
    }

    // 5. Waves between area changes, on every map of the active list but the first.
    if (!c.rejected.contains("OverrideChangeAreaWaveCount") && c.OverrideChangeAreaWaveCount > 1) {
        S::OverrideChangeAreaWaveCount = c.OverrideChangeAreaWaveCount;
        // Fetched after step 3, so the override goes to the list that is active once a variant
        // change has been made.
        if (const auto& maps = GameDataManager::BigMapInfos()) {
            // With an override of 3 and four maps, indexes 1 to 3 get the value 3 and index 0
            // keeps its own. Null rows are skipped.
            for (std::size_t i = 1; i < maps->size(); ++i) {
                if ((*maps)[i]) (*maps)[i]->ChangeAreaWaveCount = c.OverrideChangeAreaWaveCount;
            }
        }
    }

    // 6. The main menu refreshes its account level and configuration-dependent controls.
    if (GameConfigCallouts::MenuUpdateUserLevel) {
        // The callouts are optional hooks. This one also stands for the menu's presence: when it
        // is unset, the second hook is not tried and only a debug line is logged.
        GameConfigCallouts::MenuUpdateUserLevel();
        if (GameConfigCallouts::MenuUpdateGameConfig) GameConfigCallouts::MenuUpdateGameConfig();
    } else {
        Log::Debug("GameMenu not initialized!");
    }

    // 7. Advertising and notifications follow a fresh download only.
    if (fetch && S::IsInsterstitial && context.requestedIDFA) {
        // The switches are read from StaticDatas, not from the configuration, so a refused key is
        // judged by the value still in force. The banner is nested and therefore needs the
        // interstitial switch and requestedIDFA as well.
        if (GameConfigCallouts::PreloadInsterstitial) GameConfigCallouts::PreloadInsterstitial();
        if (S::IsBanner && GameConfigCallouts::PreloadBanner) GameConfigCallouts::PreloadBanner();
    }
    // Independent of the advertising conditions: a fresh download and the push switch are enough.
    if (fetch && S::IsLocalPush && GameConfigCallouts::PreregisterNotificaton)
        GameConfigCallouts::PreregisterNotificaton();
}

}  // namespace game
