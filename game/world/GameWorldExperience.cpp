// The battle world's experience and levels: kill and wave experience, the level-up with its heal and
// report, the handshake with the level-up reward panel (one pending level announced at a time, each
// reward saving the snapshot), and the per-battle statistics of the offers with their report on leaving.

#include <algorithm>

#include "engine/anim/Animation.h"
#include "game/actors/Actor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

/// The level-up panel's announcement waits this long (game time) after the banner.
constexpr float kLevelUpPanelDelay = 1.2f;

/// The table's record of the id, made with that id when it has none.
StatisticsBattleRewardSelectedInfo& StatisticsRecord(
    OrderedMap<int, StatisticsBattleRewardSelectedInfo>& table, int id) {
    auto found = table.find(id);
    if (found != table.end()) return found->second;
    StatisticsBattleRewardSelectedInfo& info = table[id];
    info.Id = id;
    return info;
}

int EntryOr0(const OrderedMap<int, int>& table, int key) {
    auto found = table.find(key);
    return found == table.end() ? 0 : found->second;
}

}  // namespace

void GameWorld::PlayerAddExp(int exp, bool isEnemyDeadExp) {
    GameMenu* menu = GameMenu::Instance;
    const int wave = (menu ? menu->CurrentSubLevel : 0) + 1;
    const int* fixed = nullptr;
    if (AssignBattleWaveExpDic) {
        auto found = AssignBattleWaveExpDic->find(wave);
        if (found != AssignBattleWaveExpDic->end()) fixed = &found->second;
    }
    int gained = 0;
    if (!fixed && isEnemyDeadExp)
        gained = exp;
    else if (fixed && !isEnemyDeadExp)
        gained = *fixed;
    else
        return;  // kills on a wave of fixed experience, or the clear of a wave without
    SurplusExp += gained;
    SceneLevelExp += gained;
    if (menu) menu->WaveCacheExp += gained;
}

void GameWorld::ExpLevelUp(int exp) {
    ExpLevel += 1;
    if (Actor* player = CurrentPlayer.Get(); player && influences.TalentProperty)
        player->UpdateHealthByGetSkill(influences.TalentProperty->RecoverHpOnLevelUp, 0.0f, false);

    GameMenu* menu = GameMenu::Instance;
    const int mapId = menu && menu->CurrentBigMapInfo ? menu->CurrentBigMapInfo->Id : 0;
    const int best = std::max(EntryOr0(UserData::LevelPassLevelDic, mapId), ExpLevel);
    UserData::LevelPassLevelDic[mapId] = best;
    const int waves = EntryOr0(UserData::LevelPassWaveDic, mapId);
    GameHelper::TTSetCustomHeader(UserData::UserLevel, mapId, ExpLevel + 1,
                                  (menu ? menu->CurrentSubLevel : 0) + 1, best + 1, waves + 1);
    GameHelper::TTLogEvent("gt_scene_levup", {"scene_id", mapId, "scene_lev", ExpLevel, "get_exp", exp,
                                              "method", "区域完成", "scene_aflev", ExpLevel + 1});

    // Last, because the display answers it by taking any further level at once: each level is reported
    // before the next, and the header ends on the highest.
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
}

void GameWorld::CheckRewardLevel() {
    if (RewardedExpLevel >= ExpLevel) return;
    // Experience shown again while the panel's wait runs must not open the panel a second time for the
    // same level: that would reward a level twice and leave a later one unrewarded.
    if (LevelUpAnnouncement.IsRunning() && AnnouncedRewardedExpLevel == RewardedExpLevel) return;
    EventDispatcher::TriggerEvent(Texts::EventShowGroupLevelUp);
    if (GameMenu* menu = GameMenu::Instance)
        if (engine::Animation* anim = menu->GroupExpLevelAnim.Get()) anim->Play();
    AnnouncedRewardedExpLevel = RewardedExpLevel;
    LevelUpAnnouncement = StartRoutine(TriggerPlayerLevelUpDelay(kLevelUpPanelDelay, true));
}

void GameWorld::RewardedLevel() {
    RewardedExpLevel += 1;
    CheckRewardLevel();
    UserData::SaveBattleSnapshot();
}

void GameWorld::StatisticsLevelUpReward(StatisticsParmType parmType, int id) {
    StatisticsBattleRewardSelectedInfo& info = StatisticsRecord(LevelUpRewardStatisticsInfoDic, id);
    if (parmType == StatisticsParmType::ShowTimes) ++info.ShowTimes;
    if (parmType == StatisticsParmType::SelectedTimes) ++info.ChooseTimes;
}

void GameWorld::StatisticsAreaClearReward(StatisticsParmType parmType, int id) {
    StatisticsBattleRewardSelectedInfo& info = StatisticsRecord(AreaClearRewardStatisticsInfoDic, id);
    if (parmType == StatisticsParmType::ShowTimes) ++info.ShowTimes;
    if (parmType == StatisticsParmType::SelectedTimes) ++info.ChooseTimes;
    if (parmType == StatisticsParmType::ADSelectedTimes) ++info.VideoTimes;
}

void GameWorld::StatisticsAllGunReward(StatisticsParmType parmType, int weaponId) {
    StatisticsBattleRewardSelectedInfo& info = StatisticsRecord(AllGunRewardStatisticsInfoDic, weaponId);
    if (parmType == StatisticsParmType::ShowTimes) ++info.ShowTimes;
    if (parmType == StatisticsParmType::SelectedTimes) ++info.ChooseTimes;
    if (parmType == StatisticsParmType::ReplaceTimes) ++info.ReplacedTimes;
}

void GameWorld::ReportRewardStatistics() {
    for (const auto& [id, info] : LevelUpRewardStatisticsInfoDic)
        GameHelper::TTLogEvent("gt_get_skills",
                               {"skill_id", id, "show_num", info.ShowTimes, "use_num", info.ChooseTimes});
    for (const auto& [id, info] : AreaClearRewardStatisticsInfoDic)
        GameHelper::TTLogEvent("gt_get_props", {"prop_id", id, "show_num", info.ShowTimes, "buy_num",
                                                info.ChooseTimes, "ad_unlock_num", info.VideoTimes});
    for (const auto& [id, info] : AllGunRewardStatisticsInfoDic)
        GameHelper::TTLogEvent("gt_get_weapons", {"weapon_id", id, "show_num", info.ShowTimes, "use_num",
                                                  info.ChooseTimes, "replace_num", info.ReplacedTimes});
    LevelUpRewardStatisticsInfoDic.clear();
    AreaClearRewardStatisticsInfoDic.clear();
    AllGunRewardStatisticsInfoDic.clear();
}

}  // namespace game
