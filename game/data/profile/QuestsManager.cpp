#include "game/data/profile/QuestsManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/core/TimerDelay.h"
#include "game/core/feedback/EasyDiamondParameter.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/GameDataManager.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfo.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/UserData.h"

namespace game {
namespace {

// The coins of a quest reward are credited once their fly-in has had time to land.
constexpr float kCoinPayDelay = 1.5f;

// The definition a record counts by: its own (the saved copy, or the table row once relinked), else the
// table row of its id (a stored record may have been saved without one).
QuestsStaticData* Definition(QuestsDynamicInfo& info) {
    if (!info.StaticData) {
        auto it = GameDataManager::QuestsStaticDataDic.find(info.Id);
        if (it == GameDataManager::QuestsStaticDataDic.end()) return nullptr;
        info.StaticData = it->second;
    }
    return info.StaticData.get();
}

// A list of completion parameters is the target: each value reported once.
void CountParams(QuestsStaticData& data) {
    if (!data.CompleteParams.empty()) data.CompleteCount = static_cast<int>(data.CompleteParams.size());
}

template <class Map>
const typename Map::mapped_type::element_type* Find(const Map& map, int id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

// The name and the number the analytics event carries for one reward.
struct Noted {
    std::string name;
    int number = 0;
};

Noted Note(const QuestRewardInfo& reward) {
    switch (reward.Type) {
        case RewardType::Diamond:
            return {"钻石", reward.Count};
        case RewardType::Coin:
            return {"金币", reward.Count};
        case RewardType::Weapon:
            if (const auto* weapon = Find(GameDataManager::WeaponInfoDic, reward.Id))
                return {weapon->Name, 1};
            return {"", 0};
        case RewardType::Box:
            switch (reward.Id) {
                case 2:
                    return {"赤金宝箱", reward.Count};
                case 1:
                    return {"普通宝箱", reward.Count};
                case 0:
                    return {"钻石宝箱", reward.Count};
                default:
                    return {"", reward.Count};
            }
        case RewardType::RoleEquip:
            if (const auto* equip = GameDataManager::FindRoleEquip(reward.Id, reward.Quality))
                return {equip->Name, reward.Count};
            return {"", 0};
        case RewardType::WeaponWidget:
        case RewardType::WeaponSkin:
            if (const auto* widget = Find(GameDataManager::WeaponWidgetDic, reward.Id))
                return {widget->Name, 1};
            return {"武器配件", 1};
        case RewardType::Material:
            if (const auto* item = Find(GameDataManager::EquipLevelUpItemDic, reward.Id))
                return {item->Name, reward.Count};
            return {"材料", reward.Count};
        default:
            return {"", 0};
    }
}

// Pays what the manager itself grants of a reward; diamonds and materials are paid by the reward panel.
void Grant(const QuestRewardInfo& reward, const glm::vec3& pos) {
    switch (reward.Type) {
        case RewardType::Coin: {
            const glm::vec3 target =
                QuestsManager::CoinCounterPosition ? QuestsManager::CoinCounterPosition() : glm::vec3(0.0f);
            EventDispatcher::TriggerEvent(
                Texts::EventSpawnUIDiamonds,
                EasyDiamondParameter(pos, target, DiamondSpawnerType::Coin, 0, false));
            const int count = reward.Count;
            TimerDelay::Schedule(kCoinPayDelay, [count] {
                if (QuestsManager::PayCoin) QuestsManager::PayCoin(count, "任务奖励");
            });
            break;
        }
        case RewardType::Weapon:
            UserData::UnlockWeapon(reward.Id);
            break;
        case RewardType::Box:
            if (reward.Id == 2) {
                UserData::AddHighChestFreeTimes(reward.Count, false);
            } else if (reward.Id == 1) {
                UserData::AddLowChestFreeTimes(reward.Count);
            } else if (reward.Id == 0) {
                UserData::AddDiamondChestFreeTimes(reward.Count);
            }
            break;
        case RewardType::RoleEquip:
            UserData::AddOneEquip(reward.Id, reward.Quality, reward.Count, Texts::EquipDropStageAchieve);
            break;
        case RewardType::WeaponWidget:
        case RewardType::WeaponSkin:
            UserData::UnlockWidget(reward.Id);
            break;
        default:
            break;
    }
}

// "gt_get_achieves" with the type, name and number of each reward ("reward_type", then "reward1_type",
// ...), the quest id and whether it was claimed (1) or has just finished (0).
void SendAchieveEvent(const QuestsStaticData& data, const std::vector<Noted>& noted, int status) {
    std::vector<GameHelper::LogValue> kvs;
    kvs.reserve(noted.size() * 6 + 4);
    for (std::size_t i = 0; i < noted.size(); ++i) {
        const std::string prefix = i == 0 ? "reward" : "reward" + std::to_string(i);
        kvs.emplace_back(prefix + "_type");
        kvs.emplace_back(GameHelper::GetRewardName(data.Rewards[i].Type));
        kvs.emplace_back(prefix + "_name");
        kvs.emplace_back(noted[i].name);
        kvs.emplace_back(prefix + "_num");
        kvs.emplace_back(noted[i].number);
    }
    kvs.emplace_back("achieve_id");
    kvs.emplace_back(data.Id);
    kvs.emplace_back("status");
    kvs.emplace_back(status);
    GameHelper::TTLogEvent("gt_get_achieves", kvs);
}

}  // namespace

QuestsManager& QuestsManager::Instance() {
    static QuestsManager* instance = new QuestsManager();
    return *instance;
}

void QuestsManager::Init() {
    UpdateQuests();
    UpdateDailyQuests();
}

void QuestsManager::UpdateQuests() {
    if (!GameDataManager::QuestsStaticDatas) return;
    bool created = false;
    // The table is walked by index: a finish report may reach listeners, and none of them may change the
    // table, but the store may gain records.
    const auto& table = *GameDataManager::QuestsStaticDatas;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::shared_ptr<QuestsStaticData> row = table[i];
        if (!row || row->AcceptType != AcceptType::Default ||
            row->ActiveSceneId > UserData::PassedBigMapIndex)
            continue;
        QuestsDynamicInfo* info = GetQuestsDynamicInfo(row->Id);
        if (!info) {
            AddQuestDynamicInfo(row);
            created = true;
            continue;
        }
        info->StaticData = row;
        CountParams(*row);
        if (info->QuestsState == QuestsState::Doing && row->CompleteType != CompleteType::PassTimer &&
            info->Progress >= row->CompleteCount) {
            info->QuestsState = QuestsState::Finished;
            ReportFinishEvent(*row);
        }
    }
    // A second pass finishes the new records whose target is already met (a target of 0 or less).
    if (created) UpdateQuests();
}

void QuestsManager::UpdateDailyQuests() {
    // Calendar dates, not moments: the stored date carries the time of the last start, so an exact
    // comparison with today's midnight would reset the daily quests on every start of the same day.
    const double now = ProfileTime::Now();
    if (ProfileTime::Day(now) == ProfileTime::Day(UserData::LastLoginDate)) return;
    UserData::LastLoginDate = ProfileTime::YesterdayMidnight(now) + 86400.0;
    for (auto& [id, info] : UserData::QuestsDynamicInfoDic) {
        const QuestsStaticData* data = Definition(info);
        if (!data || data->AcceptType != AcceptType::Daily) continue;
        info.QuestsState = QuestsState::Doing;
        info.Progress = 0;
    }
}

QuestsDynamicInfo& QuestsManager::AddQuestDynamicInfo(const std::shared_ptr<QuestsStaticData>& data) {
    QuestsDynamicInfo info;
    info.Id = data->Id;
    info.Progress = 0;
    info.StaticData = data;
    CountParams(*data);
    info.QuestsState = data->AcceptType == AcceptType::Default ? QuestsState::Doing : QuestsState::Unaccept;
    auto& slot = UserData::QuestsDynamicInfoDic[data->Id];
    slot = std::move(info);
    return slot;
}

QuestsDynamicInfo* QuestsManager::GetQuestsDynamicInfo(int questId) {
    auto it = UserData::QuestsDynamicInfoDic.find(questId);
    return it == UserData::QuestsDynamicInfoDic.end() ? nullptr : &it->second;
}

void QuestsManager::Check(CompleteType completeType, int completeParam1, int completeParam2,
                          int additionalCount, int overrideCount, int completeParams, bool forceOverrideCount,
                          const std::vector<int>* params1, CompareType compareParam1) {
    const bool addMode = overrideCount <= 0 && !forceOverrideCount;
    // The walk goes by id and finds each record afresh: the reports and the item events reach listeners
    // (the quests screen), and the store must stay safe to walk whatever they do.
    std::vector<int> ids;
    ids.reserve(UserData::QuestsDynamicInfoDic.size());
    for (const auto& [id, info] : UserData::QuestsDynamicInfoDic) {
        if (info.QuestsState == QuestsState::Doing) ids.push_back(id);
    }
    for (int id : ids) {
        QuestsDynamicInfo* info = GetQuestsDynamicInfo(id);
        if (!info || info->QuestsState != QuestsState::Doing) continue;
        const std::shared_ptr<QuestsStaticData> keep = Definition(*info) ? info->StaticData : nullptr;
        if (!keep || keep->CompleteType != completeType) continue;
        const QuestsStaticData& quest = *keep;
        if (quest.CompleteParam1 != -1 && !params1 &&
            !GameHelper::DoCompareByType(compareParam1, quest.CompleteParam1, completeParam1))
            continue;
        if (quest.CompleteParam2 != -1 && quest.CompleteParam2 != completeParam2) continue;

        if (params1) {
            info->Progress = static_cast<int>(std::count_if(params1->begin(), params1->end(), [&](int v) {
                return GameHelper::DoCompareByType(compareParam1, v, quest.CompleteParam1);
            }));
        } else if (!quest.CompleteParams.empty()) {
            if (GameHelper::Contains(quest.CompleteParams, completeParams) &&
                !GameHelper::Contains(info->ParamsCompletedList, completeParams))
                info->ParamsCompletedList.push_back(completeParams);
            info->Progress = static_cast<int>(info->ParamsCompletedList.size());
        } else if (addMode) {
            info->Progress = GameHelper::SaturatingAdd(info->Progress, additionalCount);
        } else {
            info->Progress = overrideCount;
        }

        const bool done = quest.CompleteType == CompleteType::PassTimer
                              ? info->Progress <= quest.CompleteCount
                              : info->Progress >= quest.CompleteCount;
        if (done) {
            info->QuestsState = QuestsState::Finished;
            ReportFinishEvent(quest);
        }
        EventDispatcher::TriggerEvent(Texts::EventUpdateQuestsItem, id);
    }
    UpdateHasFinished();
}

bool QuestsManager::Reward(int id, const glm::vec3& pos) {
    QuestsDynamicInfo* info = GetQuestsDynamicInfo(id);
    if (!info || !Definition(*info)) {
        engine::Log::Warning("Quests: no quest {0} to claim; the claim is refused", id);
        return false;
    }
    info->QuestsState = QuestsState::Rewarded;
    // The grants may change the store (a reward can finish another quest), so the record is not held
    // across them.
    const std::shared_ptr<QuestsStaticData> quest = info->StaticData;
    std::vector<Noted> noted;
    noted.reserve(quest->Rewards.size());
    for (const QuestRewardInfo& reward : quest->Rewards) {
        Grant(reward, pos);
        noted.push_back(Note(reward));
    }
    SendAchieveEvent(*quest, noted, 1);
    OnOtherRewarded(id);
    UpdateHasFinished();
    if (quest->ActiveCount < 0) {
        UserData::QuestsDynamicInfoDic.erase(id);
        UpdateQuests();
    }
    return true;
}

void QuestsManager::OnOtherRewarded(int id) {
    QuestsDynamicInfo* claimed = GetQuestsDynamicInfo(id);
    const std::shared_ptr<QuestsStaticData> quest =
        claimed && Definition(*claimed) ? claimed->StaticData : nullptr;
    if (quest) {
        for (int next : quest->OpenOtherIds) {
            auto row = GameDataManager::QuestsStaticDataDic.find(next);
            if (row == GameDataManager::QuestsStaticDataDic.end() || !row->second ||
                row->second->AcceptType != AcceptType::OtherComplete)
                continue;
            QuestsDynamicInfo* info = GetQuestsDynamicInfo(next);
            if (!info) info = &AddQuestDynamicInfo(row->second);
            if (info->QuestsState == QuestsState::Unaccept || info->QuestsState == QuestsState::Doing)
                info->QuestsState = QuestsState::Doing;
        }
    }
    Check(CompleteType::QuestsCompleted, 0, 0, 1, 0, id, false, nullptr, CompareType::Equal);
}

void QuestsManager::ReportFinishEvent(const QuestsStaticData& data) {
    std::vector<Noted> noted;
    noted.reserve(data.Rewards.size());
    for (const QuestRewardInfo& reward : data.Rewards) noted.push_back(Note(reward));
    SendAchieveEvent(data, noted, 0);
}

void QuestsManager::UpdateHasFinished() {
    EventDispatcher::TriggerEvent(Texts::EventUpdateQuestsPanel);
    const bool anyFinished =
        std::any_of(UserData::QuestsDynamicInfoDic.begin(), UserData::QuestsDynamicInfoDic.end(),
                    [](const auto& entry) { return entry.second.QuestsState == QuestsState::Finished; });
    EventDispatcher::TriggerEvent(Texts::EventUpdateQuestsHasFinished, anyFinished);
}

}  // namespace game
