/*
 * Gathers in one class the strings, resource paths, label tables and colours that other code
 * refers to, so that a spelling lives in one place. The plain names are compile-time constants and
 * need no setup; the localised texts are functions, because their value depends on the language at
 * the moment of the call. One macro list feeds those functions: it is expanded inside the class,
 * where an entry becomes a function that passes its Chinese source text to Localize. The
 * translator and language source are set through static methods and so serve the whole program;
 * install them before texts are read, above all before String_Days, which keeps its first result.
 * The source text doubles as the lookup key, so rewording one also means changing the translation
 * data.
 */
#pragma once

#include <array>
#include <functional>
#include <glm/vec4.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/OrderedMap.h"

namespace game {

// Every localised text of the catalogue as X(property, Chinese source text): each becomes a property
// of Texts that reads the text in the current language, and the data check finds every source text here.
#define REDOUBT_LOCALISED_TEXTS(X)                                                                                     \
    X(String_TalentStudyLockDesc, "训练等级{0}/{1}")                                                                   \
    X(String_VideoFailedContent, "视频播放失败,奖励未发放")                                                            \
    X(String_NoVideoContent, "抱歉,当前暂无广告")                                                                      \
    X(String_CheckNetwork, "视频播放失败,奖励未发放,请检查网络连接")                                                   \
    X(String_Lv, "{0}级")                                                                                              \
    X(String_UnlockBigMapCondition, "解锁条件\n通关{0}")                                                               \
    X(String_Get, "领  取")                                                                                            \
    X(String_GetReward, "领取奖励")                                                                                    \
    X(String_GetDailyEarnings, "领取每日收入")                                                                         \
    X(String_ThreeTimes, "翻  倍")                                                                                     \
    X(String_Setting, "设置")                                                                                          \
    X(String_StopPanelTitle, "暂 停")                                                                                  \
    X(String_StopPanelDesc, "当前已选技能!")                                                                           \
    X(String_StopPanelQuit, "退出游戏")                                                                                \
    X(String_BackPanelTitle, "提 示")                                                                                  \
    X(String_BackPanelDesc, "退出游戏将会丢失关卡进度、经验和物品!")                                                   \
    X(String_BackPanelStay, "留下")                                                                                    \
    X(String_BackPanelQuit, "退出")                                                                                    \
    X(String_LostPanelRelive, "复  活")                                                                                \
    X(String_Diamond, "钻石")                                                                                          \
    X(String_Next, "下一步")                                                                                           \
    X(String_Reward, "奖励")                                                                                           \
    X(String_Tips, "提示")                                                                                             \
    X(String_OK, "确定")                                                                                               \
    X(String_CommentPanelTitle, "给我们一点建议")                                                                      \
    X(String_CommentPanelDesc, "您喜欢我们的游戏吗?")                                                                  \
    X(String_No, "不")                                                                                                 \
    X(String_Yes, "是")                                                                                                \
    X(String_AdviseNow, "立即建议")                                                                                    \
    X(String_AimZombieFire, "瞄准僵尸开火")                                                                            \
    X(String_SelectRewardCount, "请选择奖励  ({0}/{1}) :")                                                             \
    X(String_GreedDesc,                                                                                                \
      "损失当前血量的<size=40><color=#FF3535>20%</color></size>选择一个技能\n每局(<color=#00FFFF>{0}</" \
      "color>/{1})次")                                                                                                 \
    X(String_SuperiorityTalent, "优势")                                                                                \
    X(String_SuperiorityTalentDesc, "关卡开始即可选择一次技能")                                                        \
    X(String_GreedTalent, "贪婪")                                                                                      \
    X(String_TodayRemainTimes, "今日剩余次数：{0}")                                                                    \
    X(String_RemainColon, "剩余：{0}")                                                                                 \
    X(String_AfterFree, "{0}后")                                                                                       \
    X(String_LevelWaveCount, "{0}/{1}波")                                                                              \
    X(String_CurrentWaveCount,                                                                                         \
      "<color=#A0C4E2>第</color> <size=60>{0}/{1}</size> <color=#A0C4E2>波</color>")                                   \
    X(String_CollectDebrisDescRed, "集齐<color=#FF0000FF>{0}</color>/{1}个")                                           \
    X(String_PlayerReliveDesc,                                                                                         \
      "复活即可获得\n<color=#FFC827>无敌 {0} 秒\n补满子弹\n呼叫支援</color>准备就绪")                                  \
    X(String_HeadKillExtraCoin, "+{0}")                                                                                \
    X(String_TalentAddWeaponProperty,                                                                                  \
      "基因改造：{0}\n弹夹容量{1}<color=#4eff36>(+{2})</color> "                                              \
      "攻击力{3}<color=#4fee36>(+{4}%)</color>")                                                                       \
    X(String_DefaultWeaponProperty, "弹夹容量{0} 攻击力{1}")                                                           \
    X(String_Amount, "数量：{0}")                                                                                      \
    X(String_MaxHpValue, "血量上限 + {0}")                                                                             \
    X(String_MaxHp, "血量上限")                                                                                        \
    X(String_BaseAttackValue, "基础攻击力 + {0}")                                                                      \
    X(String_BaseAttack, "基础攻击力")                                                                                 \
    X(String_CritPowerValue, "爆头伤害 + {0}%")                                                                        \
    X(String_CritPower, "爆头伤害")                                                                                    \
    X(String_DefaultArmorValue, "默认护甲 + {0}")                                                                      \
    X(String_DefaultArmor, "默认护甲")                                                                                 \
    X(String_DamageReductionValue, "伤害减免 + {0}%")                                                                  \
    X(String_DamageReduction, "伤害减免")                                                                              \
    X(String_ReloadSpeedValue, "换弹速度 + {0}%")                                                                      \
    X(String_ReloadSpeed, "换弹速度")                                                                                  \
    X(String_LevelUpAdd, "<color=#4eff36>（升级 + {0}）</color>")                                                      \
    X(String_UnlockNewProperty, "解锁新属性")                                                                          \
    X(String_SortByQuality, "按品质排序")                                                                              \
    X(String_SortByPart, "按部位排序")                                                                                 \
    X(String_LevelCap, "等级上限")                                                                                     \
    X(String_MenuTalentLevelUp,                                                                                        \
      "<color=#DAD8FF>新关卡</color> <color=#FFC827><size=48>{0}</size></color> "                                   \
      "<color=#DAD8FF>开启!</color>")                                                                                  \
    X(String_Ratio, "倍")                                                                                              \
    X(String_GameOverUpLevel, "等级达到{0}级")                                                                         \
    X(String_MapSkillReward, "技能")                                                                                   \
    X(String_MapWeaponReward, "武器")                                                                                  \
    X(String_CompoundToQualityActive, "（合成到{0}品质激活）")                                                         \
    X(String_MapWeaponWidgetReward, "配件")                                                                            \
    X(String_MainMenuBtnUnLockDesc, "等级{0}或通关\n{1}解锁")                                                          \
    X(String_NoDiamondTip,                                                                                             \
      "钻石不足，可以去<color=#ffc827>战斗</color>或者<color=#ffc827>宝箱</color>中获得")                              \
    X(String_NoMaterialTip,                                                                                            \
      "材料不足，可以去<color=#ffc827>战斗</color>或者<color=#ffc827>宝箱</color>中获得")                              \
    X(String_NoWeaponWidget, "暂无可安装的配件\n可以去解锁新关卡或成就中获得")                                         \
    X(String_NoSelectWeapon, "未选")                                                                                   \
    X(String_TalentLockDesc, "通过第{0}关")                                                                            \
    X(String_ContinueLastBattle, "有未完成的战斗，是否继续？")                                                         \
    X(String_LevelStarUp, "还差{0}级升星")                                                                             \
    X(String_StarUpNow, "立即升星")                                                                                    \
    X(String_StarActive, "（{0}星激活效果）")                                                                          \
    X(String_DayOne, "第一天")                                                                                         \
    X(String_DayTwo, "第二天")                                                                                         \
    X(String_DayThree, "第三天")                                                                                       \
    X(String_DayFour, "第四天")                                                                                        \
    X(String_DayFive, "第五天")                                                                                        \
    X(String_DaySix, "第六天")                                                                                         \
    X(String_DaySeven, "第七天")                                                                                       \
    X(String_ChangeLanguageTip, "切换语言重启后生效")                                                                  \
    X(String_SettingOpen, "开")                                                                                        \
    X(String_SettingClose, "关")                                                                                       \
    X(String_HeavyWeaponMaster, "特殊武器精通")                                                                        \
    X(String_MiddleWeaponMaster, "主武器精通")                                                                         \
    X(String_LightWeaponMaster, "副武器精通")                                                                          \
    X(String_TalentTrainingLevel, "训练等级: <size=40><color=#FFA25D>{0}</color></size>")                              \
    X(String_NothingHappend, "无事发生")                                                                               \
    X(String_NumberLevel, "{0}<size=24>级</size>")                                                                     \
    X(String_ExchangeHpAndAttackDesc, " 血量: {0} -> {1} 基础攻击力: {2} -> {3}")

/// The catalogue of names and fixed texts that several parts of the game share: event names, settings
/// keys, analytics event names, placement tags, resource paths, labels, format strings, colours, and the
/// texts shown to the player. The constants never change; the localised texts (the functions below) are
/// looked up in the current language on every read, through the translator the localisation layer
/// installs (SetTranslator); without one they read as their Chinese source texts.
class Texts {
public:
    /// The localisation lookup: source text to the text of the current language (the source when none).
    using Translator = std::function<std::string(const std::string&)>;
    /// The current system language code, as the localisation layer keeps it.
    using LanguageSource = std::function<int()>;

    // The translator receives the source text whole, with its {0} placeholders, line breaks and
    // colour tags. Its result should carry the same placeholders, because the String_ functions
    // return the text unfilled and the caller puts the values in afterwards. The callable is taken
    // by value, so a lambda can be moved in; whatever it captures by reference must outlive the
    // last text read. Installing a translator late does not refresh String_Days once that table
    // has been read.
    static void SetTranslator(Translator translator);
    // Passing a callable instead of a number lets the language code be asked for at the time it is
    // needed, so a later change of language needs no second call here. The codes belong to the
    // same numbering that GuideStepTwoImgGotItPath is described with, where 40 and 6 both count as
    // Chinese. This setter and SetTranslator are separate, so installing one does not install the
    // other.
    static void SetLanguageSource(LanguageSource source);
    /// The text of the source text in the current language.
    static std::string Localize(const std::string& source);

    // Event names of the event bus.
    static constexpr const char* EventShowLoading = "EventShowLoading";
    // The names are plain const char pointers, so == between two of them compares addresses, not
    // text. Equal literals may or may not share an address, which makes such a test depend on the
    // build. Compare through std::string or std::string_view when the text matters. In this group
    // the value repeats the identifier, with one exception at EventShowBattleRandomEventPanel.
    static constexpr const char* EventShowMessageBox = "EventShowMessageBox";
    static constexpr const char* EventSpinRewardDiamond = "EventSpinRewardDiamond";
    static constexpr const char* EventSpinRewardCoin = "EventSpinRewardCoin";
    static constexpr const char* EventShakeUI = "EventShakeUI";
    static constexpr const char* EventSpawnUIDiamonds = "EventSpawnUIDiamonds";
    static constexpr const char* EventSpawnUIExpValues = "EventSpawnUIExpValues";
    static constexpr const char* EventOnLevelChanged = "EventOnLevelChanged";
    static constexpr const char* EventOnHeadShot = "EventOnHeadShot";
    static constexpr const char* EventOnAssassinate = "EventOnAssassinate";
    static constexpr const char* EventOnHPLost = "EventOnHPLost";
    static constexpr const char* EventOnArmorBreak = "EventOnArmorBreak";
    static constexpr const char* EventDoFire = "EventDoFire";
    static constexpr const char* EventShakeCamera = "EventShakeCamera";
    static constexpr const char* EventOnEnterAim = "EventOnEnterAim";
    static constexpr const char* EventOnExitAim = "EventOnExitAim";
    static constexpr const char* EventOnKill = "EventOnKill";
    static constexpr const char* EventShowCollectDailyEarnings = "EventShowCollectDailyEarnings";
    static constexpr const char* EventOnClickUFO = "EventOnClickUFO";
    static constexpr const char* EventShowChangeScenesLoading = "EventShowChangeScenesLoading";
    // Opening and closing are two separate event names, not one event with a flag. Code that
    // handles EventShowChangeScenesLoading hears nothing of the closing unless it also handles
    // this name, and the same holds for the other Show, Open and Close pairs below.
    static constexpr const char* EventCloseChangeScenesLoading = "EventCloseChangeScenesLoading";
    static constexpr const char* EventTouchJoystickRecenter = "EventTouchJoystickRecenter";
    static constexpr const char* EventUpdateExp = "EventUpdateExp";
    // EventUpdateExp is a prefix of this name, so the two must be matched on their full text. A
    // test that looks at the first 14 characters would take "EventUpdateExpValue" for
    // "EventUpdateExp".
    static constexpr const char* EventUpdateExpValue = "EventUpdateExpValue";
    static constexpr const char* EventUpdateResult = "EventUpdateResult";
    static constexpr const char* EventOnPlayerLevelUp = "EventOnPlayerLevelUp";
    static constexpr const char* EventOnAreaClear = "EventOnAreaClear";
    static constexpr const char* EventCloseAreaClear = "EventCloseAreaClear";
    static constexpr const char* EventShowGamblerRewardPanel = "EventShowGamblerRewardPanel";
    static constexpr const char* EventCloseGamblerRewardPanel = "EventCloseGamblerRewardPanel";
    static constexpr const char* EventRefreshWeaponData = "EventRefreshWeaponData";
    static constexpr const char* EventUpdateHP = "EventUpdateHP";
    static constexpr const char* EventUpdateArmor = "EventUpdateArmor";
    static constexpr const char* EventOpenDoor = "EventOpenDoor";
    static constexpr const char* EventOnTrigger = "EventOnTrigger";
    static constexpr const char* EventOnPresetTrigger = "EventOnPresetTrigger";
    static constexpr const char* EventOnChangeBattleArea = "EventOnChangeBattleArea";
    static constexpr const char* EventOpenWeaponWidgetPanel = "EventOpenWeaponWidgetPanel";
    static constexpr const char* EventCloseWeaponWidgetPanel = "EventCloseWeaponWidgetPanel";
    static constexpr const char* EventOnOpenChooseSlotPanel = "EventOnOpenChooseSlotPanel";
    static constexpr const char* EventOnCloseChooseSlotPanel = "EventOnCloseChooseSlotPanel";
    static constexpr const char* EventOnCloseWeaponLevelUpPanel = "EventOnCloseWeaponLevelUpPanel";
    static constexpr const char* EventOnChooseSlotToChangeWeapon = "EventOnChooseSlotToChangeWeapon";
    static constexpr const char* EventOnCoinCountChange = "EventOnCoinCountChange";
    static constexpr const char* EventStartReloadBulllet = "EventStartReloadBulllet";
    static constexpr const char* EventEndReloadBulllet = "EventEndReloadBulllet";
    static constexpr const char* EventEndSelectedSkillReward = "EventEndSelectedSkillReward";
    // Three names here speak of levels: EventOnLevelChanged, EventOnPlayerLevelUp and this one.
    // They are different strings and therefore different events, so a listener for one is not
    // reached by the others. Check which one the sender uses before adding a listener.
    static constexpr const char* EventOnUserLevelUp = "EventOnUserLevelUp";
    static constexpr const char* EventOnOpenPausePanel = "EventOnOpenPausePanel";
    static constexpr const char* EventOnClosePausePanel = "EventOnClosePausePanel";
    static constexpr const char* EventAddSelectRewardInfo = "EventAddSelectRewardInfo";
    static constexpr const char* EventOnlineNewDay = "EventOnlineNewDay";
    static constexpr const char* EventEnemyHighDamageWarning = "EventEnemyHighDamageWarning";
    static constexpr const char* EventEnemyNormalDamage = "EventEnemyNormalDamage";
    static constexpr const char* EventUpdateMapItem = "EventUpdateMapItem";
    static constexpr const char* EventHighDamageEnemyAimTarget = "EventHighDamageEnemyAimTarget";
    static constexpr const char* EventNormalEnemyAimTarget = "EventNormalEnemyAimTarget";
    static constexpr const char* EventShowExplosionWarning = "EventShowExplosionWarning";
    static constexpr const char* EventCloseNormalEnemyAimTarget = "EventCloseNormalEnemyAimTarget";
    // The wording is shorter than that of EventHighDamageEnemyAimTarget: the word Damage is left
    // out. A text search for the longer name will not find this one, so look for both when
    // changing how the aim target is shown and closed.
    static constexpr const char* EventCloseHighEnemyAimTarget = "EventCloseHighEnemyAimTarget";
    static constexpr const char* EventUpdateWaveCount = "EventUpdateWaveCount";
    static constexpr const char* EventLowHpAttackedWarning = "EventLowHpAttackedWarning";
    static constexpr const char* EventCancelLowHpWarning = "EventCancelLowHpWarning";
    static constexpr const char* EventShowGroupLevelUp = "EventShowGroupLevelUp";
    static constexpr const char* EventOnExitBattle = "EventOnExitBattle";
    static constexpr const char* EventOnBattleShopItem = "EventOnBattleShopItem";
    static constexpr const char* EventUpdateBattleShopBtn = "EventUpdateBattleShopBtn";
    // Not interchangeable with EventOnlineNewDay, which has its own string. Work that has to run
    // on both signals needs to listen to both names, and must then cope with running twice if both
    // are raised for the same day.
    static constexpr const char* EventNewDayCome = "EventNewDayCome";
    static constexpr const char* EventUpdateDailyQuests = "EventUpdateDailyQuests";
    static constexpr const char* EventShowQuestsPanel = "EventShowQuestsPanel";
    static constexpr const char* EventUpdateQuestsPanel = "EventUpdateQuestsPanel";
    static constexpr const char* EventUpdateQuestsItem = "EventUpdateQuestsItem";
    static constexpr const char* EventUpdateQuestsHasFinished = "EventUpdateQuestsHasFinished";
    static constexpr const char* EventOpenPlayerRelivePanel = "EventOpenPlayerRelivePanel";
    static constexpr const char* EventClosePlayerRelivePanel = "EventClosePlayerRelivePanel";
    static constexpr const char* EventOnReticleReloadBullet = "EventOnReticleReloadBullet";
    static constexpr const char* EventOpenMenuLevelUpPanel = "EventOpenMenuLevelUpPanel";
    static constexpr const char* EventCloseMenuLevelUpPanel = "EventCloseMenuLevelUpPanel";
    static constexpr const char* EventUpdateLevelCacheDropCount = "EventUpdateLevelCacheDropCount";
    static constexpr const char* EventUpdateOnClickBtnDouble = "EventUpdateOnClickBtnDouble";
    static constexpr const char* EventUpdateRedDot = "EventUpdateRedDot";
    static constexpr const char* EventOpenGameOverUpLevelPanel = "EventOpenGameOverUpLevelPanel";
    static constexpr const char* EventCloseGameOverUpLevelPanel = "EventCloseGameOverUpLevelPanel";
    static constexpr const char* EventUpdateDiamondCount = "EventUpdateDiamondCount";
    static constexpr const char* EventUpdateHighChest = "EventUpdateHighChest";
    static constexpr const char* EventOpenQuestRewardPanel = "EventOpenQuestRewardPanel";
    static constexpr const char* EventCloseQuestRewardPanel = "EventCloseQuestRewardPanel";
    static constexpr const char* EventUpdateScrollViewCurrentIndex = "EventUpdateScrollViewCurrentIndex";
    static constexpr const char* EventUpdateBossHp = "EventUpdateBossHp";
    // Starts with the whole of "EventUpdateBossHp", so it too needs a full-text match. A handler
    // chosen by prefix would receive both the health updates and the state updates, whose
    // arguments need not be alike.
    static constexpr const char* EventUpdateBossHpState = "EventUpdateBossHpState";
    static constexpr const char* EventOpenBossChestRewardPanel = "EventOpenBossChestRewardPanel";
    static constexpr const char* EventUpdateGroupBossAnger = "EventUpdateGroupBossAnger";
    static constexpr const char* EventRefreshMapContent = "EventRefreshMapContent";
    static constexpr const char* EventOpenGroupAnger = "EventOpenGroupAnger";
    static constexpr const char* EventCloseGroupAnger = "EventCloseGroupAnger";
    static constexpr const char* EventOnActorDead = "EventOnActorDead";
    static constexpr const char* EventShowSceneChange = "EventShowSceneChange";
    static constexpr const char* EventUpdateGroupUIWeaponState = "EventUpdateGroupUIWeaponState";
    static constexpr const char* EventGrenadeWhiteScreen = "EventGrenadeWhiteScreen";
    static constexpr const char* EventOnBeFoundTip = "EventOnBeFoundTip";
    static constexpr const char* EventOnChangeActiveSkill = "EventOnChangeActiveSkill";
    static constexpr const char* EventOnUpdateActiveSkill = "EventOnUpdateActiveSkill";
    static constexpr const char* EventOnUsingSkill = "EventOnUsingSkill";
    static constexpr const char* EventOnRecoverCancelSkill = "EventOnRecoverCancelSkill";
    static constexpr const char* EventOnWaveClear = "EventOnWaveClear";
    static constexpr const char* EventOnEnterPlayerClairvoyance = "EventOnEnterPlayerClairvoyance";
    static constexpr const char* EventOnExitPlayerClairvoyance = "EventOnExitPlayerClairvoyance";
    static constexpr const char* EventOnOpenMapTaskDetailPanel = "EventOnOpenMapTaskDetailPanel";
    static constexpr const char* EventOnCloseMapTaskDetailPanel = "EventOnCloseMapTaskDetailPanel";
    static constexpr const char* EventOnUpdateGrenade = "EventOnUpdateGrenade";
    static constexpr const char* EventOnEnterPlayerBigHead = "EventOnEnterPlayerBigHead";
    static constexpr const char* EventOnExitPlayerBigHead = "EventOnExitPlayerBigHead";
    static constexpr const char* EventOnEnterPlayerActorScale = "EventOnEnterPlayerActorScale";
    static constexpr const char* EventOnExitPlayerActorScale = "EventOnExitPlayerActorScale";
    // The one event whose value differs from its identifier: the string has no "Panel" at the end.
    // Code that uses the constant is unaffected, but a name typed by hand or kept in data must
    // read "EventShowBattleRandomEvent" to meet it.
    static constexpr const char* EventShowBattleRandomEventPanel = "EventShowBattleRandomEvent";
    static constexpr const char* EventOnUpdateRandomShopProgress = "EventOnUpdateRandomShopProgress";
    static constexpr const char* EventOnRandomShopReady = "EventOnRandomShopReady";
    static constexpr const char* EventOnShowTipMessage = "EventOnShowTipMessage";
    static constexpr const char* EventOnEnterPlayerActorChicken = "EventOnEnterPlayerActorChicken";
    static constexpr const char* EventOnExitPlayerActorChicken = "EventOnExitPlayerActorChicken";
    static constexpr const char* EventOnShowWeaponTrialPanel = "EventOnShowWeaponTrialPanel";
    static constexpr const char* EventOnShowWeaponLevelUpPanel = "EventOnShowWeaponLevelUpPanel";
    static constexpr const char* EventUpdateWeaponTrial = "EventUpdateWeaponTrial";
    // When adding an event, give it a value that no other event here has. The compiler accepts two
    // constants with the same text, and on a bus that goes by name they would then be one event,
    // with the listeners of both called for either.
    static constexpr const char* EventForceTarget = "EventForceTarget";

    // Keys of the settings store.
    static constexpr const char* PPKey_NewWeaponNoBattleIds = "PPKey_NewWeaponNoBattleIds";
    // The values in this group are the names under which data is kept between runs, so they are
    // part of the save format. The identifier can be renamed freely, but a changed string makes
    // the next run look under a new key: the player's old value stays behind under the old one and
    // the setting reads as if it had not been stored. A change of value therefore needs a step
    // that copies the old entry over.
    static constexpr const char* PPKey_NewUnlockWeaponIds = "PPKey_NewUnlockWeaponIds";
    static constexpr const char* PPKey_NewUnlockWidgetIds = "PPKey_NewUnlockWidgetIds";
    static constexpr const char* PPKey_NewEquipIds = "PPKey_NewEquipIds";
    static constexpr const char* PPKey_UnlockedWeaponIds = "PPKey_UnlockedWeaponIds";
    static constexpr const char* PPKey_WeaponLevelDic = "PPKey_WeaponLevelDic";
    static constexpr const char* PPKey_SelectedActorId = "PPKey_SelectedActorId";
    static constexpr const char* PPKey_SelectedWeaponId = "PPKey_SelectedWeaponId";
    static constexpr const char* PPKey_LastEarningCycleTime = "PPKey_LastEarningCycleTime";
    static constexpr const char* PPKey_GrandTotalEarning = "PPKey_GrandTotalEarning";
    static constexpr const char* PPKey_GuideInfoDic = "PPKey_GuideInfoDic";
    static constexpr const char* PPKey_RegisterTime = "PPKey_RegisterTime";
    static constexpr const char* PPKey_IsNewUser = "PPKey_IsNewUser";
    static constexpr const char* PPKey_LastLoginDate = "PPKey_LastLoginDate";
    static constexpr const char* PPKey_LastLoginRewardData = "PPKey_LastLoginRewardData";
    static constexpr const char* PPKey_LoginRewardTimes = "PPKey_LoginRewardTimes";
    static constexpr const char* PPKey_PassedBigMapIndex = "PPKey_PassedBigMapIndex";
    static constexpr const char* PPKey_SelectedBigMapIndex = "PPKey_SelectedBigMapIndex";
    // One of three language keys, beside PPKey_HasChangeLanguage and PPKey_CurrentLanguage further
    // down. They are separate entries in the store, so writing one leaves the other two as they
    // were. Code that changes the language has to decide which of them to update.
    static constexpr const char* PPKey_UserLanguage = "PPKey_UserLanguage";
    static constexpr const char* PPKey_TalentLevelDic = "PPKey_TalentLevelDic";
    static constexpr const char* PPKey_TalentTrainingDic = "PPKey_TalentTrainingDic";
    static constexpr const char* PPKey_TalentStudyDic = "PPKey_TalentStudyDic";
    static constexpr const char* PPKey_UserLevel = "PPKey_UserLevel";
    static constexpr const char* PPKey_UserLevelSurplusExp = "PPKey_UserLevelSurplusExp";
    static constexpr const char* PPKey_LevelPassWaveCount = "PPKey_LevelPassWaveCount";
    static constexpr const char* PPKey_LevelPassLevelCount = "PPKey_LevelPassLevelCount";
    static constexpr const char* PPKey_LevelPassCount = "PPKey_LevelPassCount";
    static constexpr const char* PPKey_LevelPassTime = "PPKey_LevelPassTime";
    static constexpr const char* PPKey_AllEquipDic = "PPKey_AllEquipDic";
    static constexpr const char* PPKey_EquipLevelUpItemDic = "PPKey_EquipLevelUpItemDic";
    static constexpr const char* PPKey_EquipSortType = "PPKey_EquipSortType";
    static constexpr const char* PPKey_QuestsDynamicInfoDic = "PPKey_QuestsDynamicInfoDic";
    static constexpr const char* PPKey_ContinuousDeathTimes = "PPKey_ContinuousDeathTimes";
    // The lower-case c after the underscore is part of the stored key. "PPKey_CurrentItemUniqueId"
    // would be a different string and, in a store that distinguishes case, a different entry, so
    // the letter can't be tidied up without moving existing data.
    static constexpr const char* PPKey_currentItemUniqueId = "PPKey_currentItemUniqueId";
    static constexpr const char* PPKey_WeaponWidgetDynamicDataDic = "PPKey_WeaponWidgetDynamicDataDic";
    static constexpr const char* PPKey_UnlockedWidgetIds = "PPKey_UnlockedWidgetIds";
    static constexpr const char* PPKey_IsAutoScore = "PPKey_IsAutoScore";
    static constexpr const char* PPKey_TotalNormalKillEnemyCount = "PPKey_TotalNormalKillEnemyCount";
    static constexpr const char* PPKey_TotalHeadKillEnemyCount = "PPKey_TotalHeadKillEnemyCount";
    static constexpr const char* PPKey_TotalGetDiamondCount = "PPKey_TotalGetDiamondCount";
    // The diamond, low and high chests share one key pattern with four entries for a kind: times
    // remaining, free times remaining, time of the last opening and total openings. For the
    // diamond chest these are this key and the three after it. A further kind of chest needs its
    // own four keys, since reusing a set would mix the counts of two chests.
    static constexpr const char* PPKey_RemainDiamondChestTimes = "PPKey_RemainDiamondChestTimes";
    static constexpr const char* PPKey_RemainDiamondChestFreeTimes = "PPKey_RemainDiamondChestFreeTimes";
    static constexpr const char* PPKey_LastOpenDiamondChestTime = "PPKey_LastOpenDiamondChestTime";
    static constexpr const char* PPKey_TotalOpenDiamondChestTimes = "PPKey_TotalOpenDiamondChestTimes";
    static constexpr const char* PPKey_RemainLowChestTimes = "PPKey_RemainLowChestTimes";
    static constexpr const char* PPKey_RemainLowChestFreeTimes = "PPKey_RemainLowChestFreeTimes";
    static constexpr const char* PPKey_LastOpenLowChestTime = "PPKey_LastOpenLowChestTime";
    static constexpr const char* PPKey_TotalOpenLowChestTimes = "PPKey_TotalOpenLowChestTimes";
    static constexpr const char* PPKey_RemainHighChestTimes = "PPKey_RemainHighChestTimes";
    static constexpr const char* PPKey_RemainHighChestFreeTimes = "PPKey_RemainHighChestFreeTimes";
    static constexpr const char* PPKey_LastOpenHighChestTime = "PPKey_LastOpenHighChestTime";
    // The high chest has three keys that the other two kinds lack: this one,
    // PPKey_IsHighChestRecoverTimer and PPKey_HighChestADProbTimes. Code that resets or copies the
    // chest data by the shared four-key pattern will miss them, so they must be handled
    // separately.
    static constexpr const char* PPKey_LastHighChestNoFreeTime = "PPKey_LastHighChestNoFreeTime";
    static constexpr const char* PPKey_IsHighChestRecoverTimer = "PPKey_IsHighChestRecoverTimer";
    static constexpr const char* PPKey_HighChestADProbTimes = "PPKey_HighChestADProbTimes";
    static constexpr const char* PPKey_TotalOpenHighChestTimes = "PPKey_TotalOpenHighChestTimes";
    static constexpr const char* PPKey_IsFirstLowChest = "PPKey_IsFirstLowChest";
    static constexpr const char* PPKey_HasOwnedEquip = "PPKey_HasOwnedEquip";
    static constexpr const char* PPKey_HasOpenedHighChest = "PPKey_HasOpenedHighChest";
    static constexpr const char* PPKey_NeverScopeBattle = "PPKey_NeverScopeBattle";
    static constexpr const char* PPKey_GuideBattleResultOver = "PPKey_GuideBattleResultOver";
    static constexpr const char* PPKey_CharacterInventorysDict = "PPKey_CharacterInventorysDict";
    static constexpr const char* PPKey_HasEnteredGuideBattle = "PPKey_HasEnteredGuideBattle";
    static constexpr const char* PPKey_EnterLevelTimes = "PPKey_EnterLevelTimes";
    static constexpr const char* PPKey_BattleSnapshot = "PPKey_BattleSnapshot";
    static constexpr const char* PPKey_SecretMissionStartTimeDic = "PPKey_SecretMissionStartTimeDic";
    static constexpr const char* PPKey_SecretMissionUnlockDic = "PPKey_SecretMissionUnlockDic";
    static constexpr const char* PPKey_WatchUFOTimes = "PPKey_WatchUFOTimes";
    static constexpr const char* PPKey_HasChangeLanguage = "PPKey_HasChangeLanguage";
    static constexpr const char* PPKey_CurrentLanguage = "PPKey_CurrentLanguage";
    // From here the keys carry no PPKey_ prefix, though they belong to the same group. Adding the
    // prefix for uniformity would change the stored names and lose the saved values. Because the
    // names are so short and general, check for a clash before storing something new under an
    // unprefixed key.
    static constexpr const char* DiamondCount = "DiamondCount";
    static constexpr const char* IsRandomScene = "IsRandomScene";
    static constexpr const char* IsEnableVoice = "IsEnableVoice";
    static constexpr const char* IsEnableShake = "IsEnableShake";
    static constexpr const char* IsEnableSound = "IsEnableSound";
    static constexpr const char* IsCenterCrosshair = "IsCenterCrosshair";
    static constexpr const char* IsNewRateShown = "IsNewRateShown";
    static constexpr const char* NewRatePanelShowTimes = "NewRatePanelShowTimes";
    // Holds a record of consent, so keep this string as it is. Under a different key the player's
    // earlier answer would no longer be found, and the game would have to treat the question as
    // unanswered.
    static constexpr const char* IsGDPRAgreed = "IsGDPRAgreed";
    static constexpr const char* YawAngleRate = "YawAngleRate";
    static constexpr const char* PitchAngleRate = "PitchAngleRate";
    // The scoping rates have their own keys beside YawAngleRate and PitchAngleRate, so a turn
    // speed is stored twice over: two axes times two aiming states makes four entries. Resetting
    // the sensitivity means resetting all four, or one state keeps the old feel.
    static constexpr const char* YawAngleRateScoping = "YawAngleRateScoping";
    static constexpr const char* PitchAngleRateScoping = "PitchAngleRateScoping";
    static constexpr const char* PitchAngleLimit = "PitchAngleLimit";
    static constexpr const char* IgnoreDeltaXOnDrag = "IgnoreDeltaXOnDrag";
    static constexpr const char* IgnoreDeltaYOnDrag = "IgnoreDeltaYOnDrag";
    static constexpr const char* FreePerspectiveX = "FreePerspectiveX";
    static constexpr const char* FreePerspectiveY = "FreePerspectiveY";

    // Event names of the first analytics channel.
    static constexpr const char* StatisticsEventQuitGameNewUer = "QuitGameNewUser";
    // Identifier and value are spelled differently: the identifier ends in "Uer", the reported
    // name in "User". The value is what the analytics data is grouped by, so a search in the
    // reports has to use "QuitGameOldUser", while a search in the code has to use the identifier.
    static constexpr const char* StatisticsEventQuitGameOldUer = "QuitGameOldUser";
    static constexpr const char* StatisticsEventLoginNewUser = "LoginNewUser";
    static constexpr const char* StatisticsEventLoginOldUser = "LoginOldUser";
    static constexpr const char* StatisticsEventOnMainMenuShow = "OnMainMenuShow";
    static constexpr const char* StatisticsEventOnSettingMenuShow = "OnSettingMenuShow";
    static constexpr const char* StatisticsEventOnFailed = "OnFailed";
    static constexpr const char* StatisticsEventOnSucceed = "OnSucceed";
    static constexpr const char* StatisticsEventOnQuitBattle = "OnQuitBattle";
    static constexpr const char* StatisticsEventContinueGame = "ContinueGame";
    // Follows a pairing used widely in this group: the bare name stands beside a second one with
    // "Succeed" added. Reporting both lets a success rate be worked out, for instance 30
    // ContinueGameSucceed against 120 ContinueGame gives 25%. Renaming just one of a pair breaks
    // that comparison.
    static constexpr const char* StatisticsEventContinueGameSucceed = "ContinueGameSucceed";
    static constexpr const char* StatisticsEventVoiceState = "VoiceState";
    static constexpr const char* StatisticsEventShakeState = "ShakeState";
    static constexpr const char* StatisticsEventStartSpinVideo = "StartSpinVideo";
    static constexpr const char* StatisticsEventStartSpinVideoSucceed = "StartSpinVideoSucceed";
    static constexpr const char* StatisticsEventCollectionDiamondStartSpinVideo =
        "CollectionDiamondStartSpinVideo";
    // The value is the full name from the constant above plus "Succeed". It also contains
    // "StartSpinVideoSucceed", the value of another event, so reports that filter by part of a
    // name would count diamond spins among the ordinary ones; filter on the whole name.
    static constexpr const char* StatisticsEventCollectionDiamondStartSpinVideoSucceed =
        "CollectionDiamondStartSpinVideoSucceed";
    static constexpr const char* StatisticsEventSpinPanelShow = "SpinPanelShow";
    static constexpr const char* StatisticsEventUnlockWeapon = "UnlockWeapon";
    static constexpr const char* StatisticsEventUpgradeWeaponLevel = "UpgradeWeaponLevel";
    static constexpr const char* StatisticsEventShowRatePanel = "ShowRatePanel";
    static constexpr const char* StatisticsEventRateNo = "RateNo";
    static constexpr const char* StatisticsEventRateYesStepOne = "RateYesStepOne";
    static constexpr const char* StatisticsEventRateYesStepTwo = "RateYesStepTwo";
    static constexpr const char* StatisticsEventShowMultiplicityEarningPanel = "ShowMultiplicityEarningPanel";
    static constexpr const char* StatisticsEventGetMultiplicityEarningVideo = "GetMultiplicityEarningVideo";
    static constexpr const char* StatisticsEventGetMultiplicityEarningVideoSucceed =
        "GetMultiplicityEarningVideoSucceed";
    static constexpr const char* StatisticsEventButtonRewardedVideo = "ButtonRewardedVideo";
    // The rewarded-video steps come in threes: a name for everyone, one with "NewUser" and one
    // with "OldUser". Nothing here ties the three together, so the reporting code must send the
    // general name and the matching split itself. If it does so once per step, the two splits add
    // up to the general count, as 40 new and 60 old make 100.
    static constexpr const char* StatisticsEventButtonRewardedVideoNewUser = "ButtonRewardedVideoNewUser";
    static constexpr const char* StatisticsEventButtonRewardedVideoOldUser = "ButtonRewardedVideoOldUser";
    static constexpr const char* StatisticsEventRequestRewardedVideo = "RequestRewardedVideo";
    static constexpr const char* StatisticsEventRequestRewardedVideoNewUser = "RequestRewardedVideoNewUser";
    static constexpr const char* StatisticsEventRequestRewardedVideoOldUser = "RequestRewardedVideoOldUser";
    static constexpr const char* StatisticsEventRewardedVideo = "RewardedVideo";
    static constexpr const char* StatisticsEventRewardedVideoNewUser = "RewardedVideoNewUser";
    static constexpr const char* StatisticsEventRewardedVideoOldUser = "RewardedVideoOldUser";
    static constexpr const char* StatisticsEventRewardedVideoSucceed = "RewardedVideoSucceed";
    // The outcome comes before the user group in these names: "RewardedVideoSucceedNewUser", not
    // "RewardedVideoNewUserSucceed". Code that builds a name by joining pieces must append
    // Succeed, Clicked or Failed first and NewUser or OldUser last, or it will report under a name
    // that is not in this list.
    static constexpr const char* StatisticsEventRewardedVideoSucceedNewUser = "RewardedVideoSucceedNewUser";
    static constexpr const char* StatisticsEventRewardedVideoSucceedOldUser = "RewardedVideoSucceedOldUser";
    static constexpr const char* StatisticsEventRewardedVideoClicked = "RewardedVideoClicked";
    static constexpr const char* StatisticsEventRewardedVideoClickedNewUser = "RewardedVideoClickedNewUser";
    static constexpr const char* StatisticsEventRewardedVideoClickedOldUser = "RewardedVideoClickedOldUser";
    static constexpr const char* StatisticsEventRewardedVideoFailed = "RewardedVideoFailed";
    static constexpr const char* StatisticsEventRewardedVideoFailedNewUser = "RewardedVideoFailedNewUser";
    static constexpr const char* StatisticsEventRewardedVideoFailedOldUser = "RewardedVideoFailedOldUser";
    // This value and the four after it keep the word "Event" in front, while their neighbours drop
    // the whole StatisticsEvent prefix. The reported name can't be derived from the identifier by
    // one rule, so read it from the constant.
    static constexpr const char* StatisticsEventShowCommentPanel = "EventShowCommentPanel";
    static constexpr const char* StatisticsEventCommentNo = "EventCommentNo";
    static constexpr const char* StatisticsEventCommentYesStepOne = "EventCommentYesStepOne";
    static constexpr const char* StatisticsEventCommentYesStepTwo = "EventCommentYesStepTwo";
    static constexpr const char* StatisticsEventGuideFinish = "EventGuideFinish";
    static constexpr const char* StatisticsEventGetRandomRewardVideo = "GetRandomRewardVideo";
    static constexpr const char* StatisticsEventGetRandomRewardVideoSucceed = "GetRandomRewardVideoSucceed";
    static constexpr const char* StatisticsEventOnlineTime = "OnlineTime";
    // Has no partner without "Succeed": the list holds no name for a retry as such. A success rate
    // for retries can't be worked out from the names here alone.
    static constexpr const char* StatisticsEventRewardedVideoRetrySucceed = "RewardedVideoRetrySucceed";
    // The word Video appears in the identifier but not in the value, which is "AreaClearBuy". The
    // same is true of several video events below, so look up the string itself when matching
    // reports to code.
    static constexpr const char* StatisticsEventAreaClearVideoBuy = "AreaClearBuy";
    static constexpr const char* StatisticsEventAreaClearVideoBuySucceed = "AreaClearBuySucceed";
    static constexpr const char* StatisticsEventOpenChestVideo = "OpenChestVideo";
    static constexpr const char* StatisticsEventOpenChestVideoSucceed = "OpenChestVideoSucceed";
    // The value "VideoReload" is also the value of VideoParameterReload in the placement tags. One
    // is an event name and the other a placement, so a report that mixes both kinds in a single
    // column can't tell them apart by text.
    static constexpr const char* StatisticsEventVideoReload = "VideoReload";
    static constexpr const char* StatisticsEventVideoReloadSucceed = "VideoReloadSucceed";
    static constexpr const char* StatisticsEventVideoRefreshBattleShop = "RefreshBattleShop";
    static constexpr const char* StatisticsEventVideoRefreshBattleShopSucceed = "RefreshBattleShopSucceed";
    static constexpr const char* StatisticsEventVideoWinDoubleReward = "WinDoubleReward";
    static constexpr const char* StatisticsEventVideoWinDoubleRewardSucceed = "WinDoubleRewardSucceed";
    static constexpr const char* StatisticsEventVideoFailDoubleReward = "FailDoubleReward";
    static constexpr const char* StatisticsEventVideoFailDoubleRewardSucceed = "FailDoubleRewardSucceed";
    // The value says "QuestsDoubleReward" although the identifier has no Double in it. The
    // placement tag for quests is a third spelling, "VideoQuestDoubleReward", without the s after
    // Quest. Joining event and placement data therefore needs a mapping, not a cut of the prefix.
    static constexpr const char* StatisticsEventVideoQuestsReward = "QuestsDoubleReward";
    static constexpr const char* StatisticsEventVideoQuestsRewardSucceed = "QuestsDoubleRewardSucceed";
    static constexpr const char* StatisticsEventVideoLevelUpDoubleReward = "LevelUpDoubleReward";
    static constexpr const char* StatisticsEventVideoLevelUpDoubleRewardSucceed =
        "LevelUpDoubleRewardSucceed";
    static constexpr const char* StatisticsEventSuperFireVideo = "SuperFire";
    static constexpr const char* StatisticsEventSuperFireVideoSucceed = "SuperFireSucceed";
    static constexpr const char* StatisticsEventBossChestVideo = "BossChest";
    static constexpr const char* StatisticsEventBossChestVideoSucceed = "BossChestSucceed";
    // Unlike its neighbours, this value repeats the identifier in full, prefix included, and so
    // does its Succeed partner. Shortening it to match the others would split the figures in two:
    // the old name up to the change and the new one after it.
    static constexpr const char* StatisticsEventVideoRefreshLevelUpReward =
        "StatisticsEventVideoRefreshLevelUpReward";
    static constexpr const char* StatisticsEventVideoRefreshLevelUpRewardSucceed =
        "StatisticsEventVideoRefreshLevelUpRewardSucceed";
    static constexpr const char* StatisticsEventVideoTalentStudyTimeAccelerate = "TalentStudyTimeAccelerate";
    static constexpr const char* StatisticsEventVideoTalentStudyTimeAccelerateSucceed =
        "TalentStudyTimeAccelerateSucceed";
    static constexpr const char* StatisticsEventVideoSecretMissionSpeedUp = "SecretMissionSpeedUp";
    static constexpr const char* StatisticsEventVideoSecretMissionSpeedUpSucceed =
        "SecretMissionSpeedUpSucceed";
    static constexpr const char* StatisticsEventWeaponTrial = "WeaponTrial";
    static constexpr const char* StatisticsEventWeaponTrialSucceed = "WeaponTrialSucceed";
    static constexpr const char* StatisticsEventTrialWeaponPanelVideo = "TrialWeaponPanelVideo";
    static constexpr const char* StatisticsEventTrialWeaponPanelVideoSucceed = "TrialWeaponPanelVideoSucceed";
    static constexpr const char* StatisticsEventVideoWeaponLevelUpFive = "WeaponLevelUpFive";
    // Keeps to the pairing rule: "WeaponLevelUpFive" plus "Succeed". A new video event should
    // bring both halves, with the second built from the first in the same way, so that existing
    // pair-based evaluation can include it.
    static constexpr const char* StatisticsEventVideoWeaponLevelUpFiveSucceed = "WeaponLevelUpFiveSucceed";

    // Placement tags of videos and interstitials.
    static constexpr const char* VideoParameterContinueGame = "VideoContinueGame";
    // A placement tag tells from where in the game a video or interstitial was asked for. It is
    // also the key of VideoPosition, VideoPositionTypes and VideoPositionScenes, so a tag and its
    // entries in those tables must change together; otherwise the lookup by the new text finds no
    // entry.
    static constexpr const char* VideoParameterManySucceedLevel = "VideoManySucceedLevel";
    static constexpr const char* VideoParameterManyFailedLevel = "VideoManyFailedLevel";
    // Keeps "VideoParameter" in its value, where the tags around it shorten that to "Video".
    // VideoParameterGetMultiplicityEarning does the same. A table keyed by tag must use the long
    // form for these two.
    static constexpr const char* VideoParameterNextWave = "VideoParameterNextWave";
    static constexpr const char* VideoParameterStartSpin = "VideoStartSpin";
    static constexpr const char* VideoParameterCollectionDiamondStartSpin = "VideoCollectionDiamondStartSpin";
    static constexpr const char* VideoParameterGetMultiplicityEarning =
        "VideoParameterGetMultiplicityEarning";
    static constexpr const char* VideoParameterRandomReward = "VideoRandomReward";
    static constexpr const char* VideoParameterOpenChest = "VideoOpenChest";
    // "VideoReload" is the tag of the offer, not the name of the event reported for it, although
    // StatisticsEventVideoReload happens to hold the same text. Use the constant that fits the
    // purpose, so that a later change of one does not silently alter the other.
    static constexpr const char* VideoParameterReload = "VideoReload";
    static constexpr const char* VideoParameterBattleShop = "VideoBattleShop";
    static constexpr const char* VideoParameterRefreshBattleShop = "VideoRefreshBattleShop";
    // From here on the identifiers drop the word Parameter and equal their values. They are
    // placement tags like those above and are not event names: the event for the same offer is
    // "WinDoubleReward", this tag is "VideoWinDoubleReward".
    static constexpr const char* VideoWinDoubleReward = "VideoWinDoubleReward";
    static constexpr const char* VideoFailDoubleReward = "VideoFailDoubleReward";
    static constexpr const char* VideoQuestDoubleReward = "VideoQuestDoubleReward";
    static constexpr const char* VideoLevelUpDoubleReward = "VideoLevelUpDoubleReward";
    static constexpr const char* VideoSuperFire = "VideoSuperFire";
    static constexpr const char* VideoBossChest = "VideoBossChest";
    static constexpr const char* VideoRefreshLevelUpReward = "VideoRefreshLevelUpReward";
    static constexpr const char* VideoTalentStudyTimeAccelerate = "VideoTalentStudyTimeAccelerate";
    static constexpr const char* VideoSecretMissionSpeedUp = "VideoSecretMissionSpeedUp";
    static constexpr const char* VideoWeaponTrial = "VideoWeaponTrial";
    static constexpr const char* VideoTrialWeaponPanel = "VideoTrialWeaponPanel";
    // Adding a placement takes more than a line here. The three position tables are kept in one
    // order and keyed by these tags, so the new tag needs an entry at the same place in each of
    // them.
    static constexpr const char* VideoWeaponLevelUpFive = "VideoWeaponLevelUpFive";

    // Sound paths.
    static constexpr const char* SoundPathMenuBGM = "Audio/BGM_Main_UI";
    // The sound paths have no file extension, so the loader has to be one that finds an asset by
    // its bare path. Capital letters are not uniform among them, "Audio/coin" beside
    // "Audio/Area_Clear", so copy a path exactly and do not adjust its case.
    static constexpr const char* SoundPathCoin = "Audio/coin";
    static constexpr const char* SoundPathWin = "Audio/win";
    static constexpr const char* SoundPathFailed = "Audio/failed";
    static constexpr const char* SoundPathBtnNormal = "Audio/UI_Button_Tap";
    static constexpr const char* SoundPathBtnMenuClose = "Audio/UI_mune_close";
    static constexpr const char* SoundPathBtnGameStart = "Audio/UI_Button_GameStart";
    static constexpr const char* SoundPathBtnMainMenu = "Audio/UI_main_menu";
    static constexpr const char* SoundPathAreaClear = "Audio/Area_Clear";
    static constexpr const char* SoundPathOptionsSelect = "Audio/UI_Options_select";
    static constexpr const char* SoundPathEquipEquip = "Audio/UI_Equip_Equip";
    static constexpr const char* SoundPathEquipUnequip = "Audio/UI_Equip_Unequip";
    static constexpr const char* SoundPathEquipLevelUp = "Audio/UI_Equip_LevelUp";
    static constexpr const char* SoundPathEquipCompound = "Audio/UI_Equip_Compound";
    static constexpr const char* SoundPathChestOpen = "Audio/UI_Chest_Open";

    // Resource paths, path prefixes and image names.
    static constexpr const char* AvatarPath = "Avatars/";
    // Ends with a slash because it is a prefix to which an asset name is added. The same name
    // under AvatarPath leads elsewhere: "Hero" gives "Avatars/Hero" there and "UIAvatars/Hero"
    // here. Dropping the slash would give "UIAvatarsHero".
    static constexpr const char* UIAvatarPath = "UIAvatars/";
    static constexpr const char* WeaponPath = "Weapons/";
    static constexpr const char* UIWeaponPath = "UIWeapons/";
    static constexpr const char* EnableVoiceImg = "UIAssets/settings_voiced";
    // The voice and shake switches have one complete path for on and one for off, so the image is
    // chosen by picking a constant, not by building a name. The endings follow no common pattern:
    // voiced and silence for sound, vibrates and vibrates_off for shaking.
    static constexpr const char* DisableVoiceImg = "UIAssets/settings_silence";
    static constexpr const char* EnableShakeImg = "UIAssets/settings_vibrates";
    static constexpr const char* DisableShakeImg = "UIAssets/settings_vibrates_off";
    static constexpr const char* EnablePersonalizedImg = "UIAssets/setting_on";
    static constexpr const char* DisenablePersonalizedImg = "UIAssets/setting_off";
    static constexpr const char* GrayUIMatPath = "UIPrefab/UIGray";
    static constexpr const char* MoneyDiamondPath = "UIAssets/Main/New/home_currency2";
    static constexpr const char* MoneyCoinPath = "UIAssets/Main/coin_icon";
    // A folder for map icons, not an icon: the trailing slash shows that a name must still be
    // added. MenuMapPrefabPath has the same form but starts in "UIPrefab/", so an icon and a
    // prefab for the same map need two different prefixes.
    static constexpr const char* MenuMapIconRootPath = "UIAssets/Main/MenuMaps/";
    static constexpr const char* RoleEquipIconPath = "UIAssets/RoleEquip/";
    static constexpr const char* WepaonWidgetIconPath = "UIAssets/WeaponWidgets/";
    static constexpr const char* MaterialIconPath = "UIAssets/EquipUI/MaterialsIcon/";
    static constexpr const char* MenuMapPrefabPath = "UIPrefab/MenuMap/";
    static constexpr const char* PropWeaponPath = "Props/Weapons/";
    // A piece of a file name, not a path. Put after PropWeaponPath it gives
    // "Props/Weapons/Prop_WP_", to which the part that tells the weapons apart must still be
    // added; with "12" the result is "Props/Weapons/Prop_WP_12". Used alone it names no folder.
    static constexpr const char* PropWeaponPrefix = "Prop_WP_";
    static constexpr const char* EnemyHPPath = "ScenePrefabs/HPCanvas";
    static constexpr const char* PlayerLevelUpEffectPath = "Effects/RawArts/common/effects_level";
    static constexpr const char* TargetArrowEffectPath = "Effects/RawArts/Common/effects_TargetArrow";
    static constexpr const char* ImgBtnPlayUnLockPath = "UIAssets/Main/New/button_1";
    // The file names button_1 and button_2 do not say which is which; that knowledge is held by
    // these two constants alone. Number 1 is the unlocked look and number 2 the locked one, so
    // swapping the values would show playable maps as locked and the reverse.
    static constexpr const char* ImgBtnPlayLockPath = "UIAssets/Main/New/button_2";
    static constexpr const char* GroupSoftGuidePath = "UIPrefab/GroupSoftGuide";
    static constexpr const char* TransparentMaterialPath = "Avatars/TransparentMat";
    static constexpr const char* OpticalCamouflageMaterialPath =
        "Effects/RawArts/Textures/wuti/Materials/101_camouflage";
    // The asset goes by "Skill_1087", so a search of the resources for the word Frozen will not
    // lead to it. Whoever renames or moves that material has to update this line by hand, because
    // a path in a string is not checked when the code is compiled.
    static constexpr const char* FrozenMaterialPath = "Effects/RawArts/Textures/wenli/Materials/Skill_1087";
    static constexpr const char* HologramMaterialPath = "Effects/RawArts/Textures/wenli/Materials/Hologram";
    static constexpr const char* SupportDronePath = "Units/SupportDrone";
    static constexpr const char* BossChestPath = "Units/BossChest";
    static constexpr const char* GrenadeTipsPath = "Effects/RawArts/common/effects_GrenadeTips";
    // The effect names do not follow the constants: the guard tip loads "effects_Sentry" and the
    // constant after it loads "effects_Boss1". Go by the value when looking for the asset, and
    // expect an artist's change to those files to show up in these tips.
    static constexpr const char* ActorGuardTipsPath = "Effects/RawArts/common/effects_Sentry";
    static constexpr const char* ActorRelevancedTipsPath = "Effects/RawArts/common/effects_Boss1";
    static constexpr const char* ActorWarningTipsPath = "Effects/RawArts/common/effects_Warning";
    static constexpr const char* GuideGirlModelPath = "GuideGirl/GuideGirl";
    static constexpr const char* CommonEquipmentPath = "UIAssets/Main/equip";
    static constexpr const char* CommonMaterialPath = "Effects/RawArts/Textures/UI/material";

    // Tags, layer and spawn point group names.
    static constexpr const char* TagPlayer = "Player";
    // Tags are compared as text with what the scenes contain. A change here has to be made in the
    // scenes as well, or the objects are no longer found, and the compiler gives no sign of it.
    static constexpr const char* TagBossShowHideGameObjects = "BossShowHideGameObjects";
    static constexpr const char* LayerUI = "UI";
    // These names are digits held as text. They have to be compared as strings: "5" is not the
    // number 5, and "05" would not match. In text order "21" also comes before "5", so do not sort
    // them or test ranges without converting first.
    static constexpr const char* SpawnPointHead5 = "5";
    static constexpr const char* SpawnPointHead8 = "8";
    // The value 21 is not reached by counting on from 8, since the numbers between are not listed.
    // A loop from 5 to 24 would therefore produce names that have no constant here; go through the
    // six constants instead.
    static constexpr const char* SpawnPointHead21 = "21";
    static constexpr const char* SpawnPointHead22 = "22";
    static constexpr const char* SpawnPointHead23 = "23";
    static constexpr const char* SpawnPointHead24 = "24";

    // Sources of equipment, reported with "equ_source".
    static constexpr const char* EquipDropStageInstance = "副本";
    // The value means opening a chest. These strings stay Chinese whatever language the player
    // uses, which keeps one source under one name in the reports. Passing them through Localize
    // would split a single source into as many names as there are languages.
    static constexpr const char* EquipDropStageChest = "开宝箱";
    static constexpr const char* EquipDropStageMerge = "合成";
    static constexpr const char* EquipDropStageUpgrade = "升级";
    // The value means achievement; the two before it mean merging and upgrading, and the one after
    // it a secret mission. As they are reported data, treat them like keys: correcting the wording
    // starts a new category beside the old one.
    static constexpr const char* EquipDropStageAchieve = "成就";
    static constexpr const char* EquipDropStageSecretMission = "机密任务";

    // Format strings (not localised).
    static constexpr const char* String_ReloadProgress = "{0}%";
    // Gives "lv.3" for 3. The text is the same in every language because it does not pass through
    // the translator; String_Lv is the localised counterpart, which puts the number before the
    // word for level.
    static constexpr const char* String_RewardItemStar = "lv.{0}";
    // The first value is what there is and the second the full amount, so 3 and 5 give "3/5". Both
    // placeholders must be filled, and the order counts: swapped arguments would show "5/3".
    static constexpr const char* String_OpenBoxEnergy = "{0}/{1}";
    // Shows a value with its gain: 10 and 2 give "10 (+2)", with the bracketed part in green and
    // the 10 in the label's own colour. The plus sign is fixed in the text, so a gain of -2 would
    // read "(+-2)"; pass amounts of zero or more.
    static constexpr const char* String_TalentGrowInfo = "{0} <color=#4EFF36>(+{1})</color>";
    // Two sizes are used so that the chosen number stands out: with 2 and 4, the 2 appears in pale
    // yellow at size 48 and "/4" at size 40. The slash sits inside the second size tag. The label
    // must have rich text switched on, or the tags are shown as letters.
    static constexpr const char* String_SelectWeaponCount =
        "<size=48><color=#FDFEA9>{0}</color></size> <size=40>/{1}</size>";
    // The two placeholders touch, with no space or sign between them, so the caller must supply
    // whatever belongs there. For example "+5" and "%" give a green "+5%", while 5 and 10 would
    // run together as "510".
    static constexpr const char* String_TalentProperty = "<color=#4EFF36>{0}{1}</color>";
    // The colour tag closes before the slash, so just the first value is green. With "10:00" and
    // "30:00" the label reads "10:00/30:00", the second half in the label's normal colour. The
    // values are inserted as they come, so format times before passing them.
    static constexpr const char* String_TalentTimeAccelerate = "<color=#4EFF36>{0}</color>/{1}";

    // Arrays and maps of paths and labels.
    static constexpr std::array<const char*, 4> BigMapPaths = {
        "UIAssets/Map/Earth16KScenic_1", "UIAssets/Map/Earth16KScenic_2", "UIAssets/Map/Earth16KScenic_3",
        "UIAssets/Map/Earth16KScenic_4"};
    // The array length is part of the type, so adding a third effect means changing the 2 as well.
    // Too many entries fail to compile, but too few compile and leave null pointers at the end.
    // Valid indexes are 0 and 1, and operator[] does not check them; a random pick should take its
    // limit from size().
    static constexpr std::array<const char*, 2> ArmorBreakEffectPath = {
        "Effects/RawArts/common/effects_Sunder_01", "Effects/RawArts/common/effects_Sunder_02"};
    /// The tutorial's "got it" button image: the Chinese one when the system language is Chinese
    /// (simplified, 40, or plain, 6).
    static std::string GuideStepTwoImgGotItPath();

    // Fixed label tables (Chinese, not localised).
    static constexpr std::array<const char*, 5> String_WidgetSlotName_CN = {"枪口", "瞄具", "弹匣", "握把",
                                                                            "皮肤"};
    // The order is power, accuracy, magazine capacity, reload rate and carried ammunition, at
    // indexes 0 to 4. The position is the sole link between a label and its number, so the values
    // shown beside these labels have to be in the same order.
    static constexpr std::array<const char*, 5> String_WeaponDescs_CN = {"威力", "精度", "弹夹容量",
                                                                         "换弹速率", "携带弹量"};
    // Not in the same order as String_WeaponDescs_CN, although both have five entries. Indexes 0
    // and 2 hold the same label in both, but index 3 is reload rate there and carried ammunition
    // here, and index 4 is carried ammunition there and zoom here. An index worked out for one
    // table must not be used on the other.
    static constexpr std::array<const char*, 5> String_WeaponWidgetDescs_CN = {"威力", "精度修正", "弹夹容量",
                                                                               "携带弹量", "放大倍率"};
    // Runs from the lowest quality to the highest: common, fine, rare, epic, legendary. Index 0 is
    // common and index 4 legendary, so a quality numbered from 1 has to be reduced by one first;
    // an index of 5 reads past the end without a warning. Inserting a grade in the middle would
    // shift the names of those above it.
    static constexpr std::array<const char*, 5> String_EquipQualityStr_CN = {"普通", "优良", "稀有", "史诗",
                                                                             "传说"};
    /// Names of the equipment parts, keyed by the EquipPartType value (Helmet 0, Armor 1, Accessory 2, DNA
    /// 3).
    static const std::map<int, std::string>& EquipPartTypeNames();
    /// Names of the reward kinds, keyed by the RewardType value (Diamond 0, Coin 3, Weapon 7, Box 11, ...).
    static const std::map<int, std::string>& RewardTypeNames();
    /// The rewarded-video placements, by tag, in one order for the three tables: what the position is
    /// called, what kind of offer it is, and its scene number.
    static const OrderedMap<std::string, std::string>& VideoPosition();
    // Returned by const reference, so reading it copies nothing and callers can't add entries. The
    // tag is the key, as in the other two tables; a tag that is missing here but present in
    // VideoPosition would leave a placement with a name but no kind. Look entries up by tag
    // instead of relying on a shared index, and handle a tag that is not found.
    static const OrderedMap<std::string, std::string>& VideoPositionTypes();
    // The scene number is held as text, because the value type is std::string. Comparing two of
    // them compares characters, so "10" sorts before "9"; convert them before doing arithmetic or
    // ordering by number.
    static const OrderedMap<std::string, std::string>& VideoPositionScenes();
    /// The localised day names one to seven, in the language current when they were first read.
    static const std::array<std::string, 7>& String_Days();

    // Colours of the player's health bar.
    static inline const glm::vec4 PlayerHpNormal{0.6901961f, 1.0f, 0.44313726f, 1.0f};
    // Components are red, green, blue and opacity from 0 to 1, each colour being a byte divided by
    // 255: 0.6156863 is 157/255 and 0.27450982 is 70/255, so this is the orange (255, 157, 70).
    // Byte values such as 157 must be divided before they are used here.
    static inline const glm::vec4 PlayerHpMiddleWarning{1.0f, 0.6156863f, 0.27450982f, 1.0f};
    // Differs from PlayerHpMiddleWarning in green alone, 85 instead of 157, which turns the orange
    // into red. Since red, blue and opacity are equal, blending between the two warning colours
    // changes the hue without making the bar fade. The health values at which one colour gives way
    // to the next are not part of these constants.
    static inline const glm::vec4 PlayerHpLessWarning{1.0f, 0.33333334f, 0.27450982f, 1.0f};

    // Localised texts.
#define REDOUBT_LOCALISED_PROPERTY(name, source) \
    static std::string name() {                  \
        return Localize(source);                 \
    }
    // Expands the list into one function per entry: X(String_Lv, "{0}级") becomes String_Lv(),
    // which returns Localize("{0}级"), still with its {0}. Neighbouring literals in an entry join
    // into one text, so their split has no effect on the key; spaces do, as "提 示" and "提示" are two
    // keys. A repeated property name fails to compile. Each call returns a fresh std::string, so
    // keep that string and not a c_str() pointer into the temporary, which dies at the end of the
    // statement.
    REDOUBT_LOCALISED_TEXTS(REDOUBT_LOCALISED_PROPERTY)
#undef REDOUBT_LOCALISED_PROPERTY
    /// The Chinese source texts of the localised texts, in catalogue order.
    static const std::vector<std::string>& LocalisedSources();
};

}  // namespace game
