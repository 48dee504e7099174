#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "game/data/DataEnums.h"

namespace game {

class QuestsStaticData;
struct QuestsDynamicInfo;

/// Quest progress. Holds no state of its own: every record lives in `UserData::QuestsDynamicInfoDic`, saved
/// with the profile. The game reports what the player did through `Check`; the quests screen claims finished
/// quests with `Reward` and listens to "EventUpdateQuestsItem" (quest id), "EventUpdateQuestsPanel" and
/// "EventUpdateQuestsHasFinished" (bool). Main thread only.
class QuestsManager {
public:
    /// The one manager, made on first use and never destroyed.
    static QuestsManager& Instance();

    /// Where the main menu's coin counter is, the target of a coin reward's fly-in. The main menu installs
    /// it when it is built; until then the icons fly to the origin.
    static inline std::function<glm::vec3()> CoinCounterPosition;
    /// Credits coins with an analytics reason (the main menu's `PayCoin`). The main menu installs it when it
    /// is built; the quests screen that claims rewards only exists inside that menu.
    static inline std::function<void(int count, const std::string& reason)> PayCoin;

    /// `UpdateQuests` then `UpdateDailyQuests`; run once by the profile's start.
    void Init();
    /// Creates the records of the default-accept quests now active, relinks the others to their table row
    /// and finishes those already complete.
    void UpdateQuests();
    /// On a new calendar day (the time of day does not count) resets the daily quests and keeps the date.
    void UpdateDailyQuests();
    /// Creates and stores a fresh record of the quest (replacing any record of its id): Doing for a
    /// default-accept quest, else Unaccept. The reference lasts until the store next gains or loses a record.
    QuestsDynamicInfo& AddQuestDynamicInfo(const std::shared_ptr<QuestsStaticData>& data);
    /// The quest's record, or null.
    QuestsDynamicInfo* GetQuestsDynamicInfo(int questId);

    /// Reports an event: advances every quest in progress of that kind whose parameters match. Adds
    /// `additionalCount` unless `overrideCount` > 0 or `forceOverrideCount`, which set the progress to
    /// `overrideCount`; `completeParams` is the value a quest with a parameter list collects; `params1`,
    /// when given, sets the progress to the number of its values that compare true with the quest's first
    /// parameter under `compareParam1`.
    void Check(CompleteType completeType, int completeParam1, int completeParam2, int additionalCount = 0,
               int overrideCount = 0, int completeParams = 0, bool forceOverrideCount = false,
               const std::vector<int>* params1 = nullptr, CompareType compareParam1 = CompareType::Equal);
    /// Claims a finished quest: grants the rewards this manager pays, reports the claim, opens the
    /// follow-up quests and renews a repeatable quest. `pos` is the claim button's screen position (where a
    /// coin reward's icons start). A quest without a record is refused with a warning (false).
    bool Reward(int id, const glm::vec3& pos);
    /// Activates the claimed quest's follow-up quests and reports the claim as a QuestsCompleted event.
    void OnOtherRewarded(int id);
    /// The analytics event of a quest that has just finished.
    void ReportFinishEvent(const QuestsStaticData& data);
    /// Tells the quests screen to refresh, and whether any quest waits to be claimed.
    void UpdateHasFinished();
};

}  // namespace game
