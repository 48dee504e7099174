#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "game/core/OrderedMap.h"
#include "game/data/DataEnums.h"
#include "game/data/GuideEnums.h"

namespace game {

struct GuideStaticData;
class QuestsStaticData;

/// One owned equipment item. A new record has every field 0 or false until set.
struct EquipDynamicData {
    /// Unique item id, the key of `UserData::AllEquipDic`.
    int Id = 0;
    /// Equipment table id.
    int EquipId = 0;
    /// Quality, 0 to the highest equipment quality.
    int Quality = 0;
    /// Item level, from 1 up to the record's maximum.
    int Level = 0;
    /// The item is equipped.
    bool IsEquiped = false;
    /// Slot the item occupies while equipped; kept after unequipping.
    int EquipedSlot = 0;
};

/// The attachments fitted to one weapon.
struct WeaponWidgetDynamicData {
    /// The weapon.
    int WeaponId = 0;
    /// Attachment kind to the fitted attachment id; saved with the kinds' names as member names.
    OrderedMap<WepaonWidgetType, int> WidgetSkinIds;
};

/// The state of one study talent.
struct TalentStudyDynamicData {
    /// Study talent id.
    int Id = 0;
    /// Levels gained by study.
    int Level = 0;
    /// Start of the running study in profile seconds.
    double Time = 0.0;
    /// A study was started.
    bool IsStartStudyState = false;
    /// The study is complete.
    bool IsCompleteGetState = false;
};

/// The progress of one quest, saved with a full copy of its definition.
struct QuestsDynamicInfo {
    /// The quest id.
    int Id = 0;
    /// Progress state.
    game::QuestsState QuestsState = game::QuestsState::Unaccept;
    /// Progress count.
    int Progress = 0;
    /// The quest's definition (the saved copy until relinked to the table row).
    std::shared_ptr<QuestsStaticData> StaticData;
    /// The completion parameters already reported.
    std::vector<int> ParamsCompletedList;
};

/// The saved state of one tutorial step, with its definition.
struct GuideInfo {
    /// Tutorial step id.
    int Id = 0;
    /// The step's state.
    game::GuideState GuideState = game::GuideState::Deactive;
    /// The step's definition; the load relinks it to the step table's record.
    std::shared_ptr<GuideStaticData> StaticData;
};

/// Reads and writes the records by member name in the order above; a missing member keeps its default.
void from_json(const nlohmann::ordered_json& j, EquipDynamicData& r);
void to_json(nlohmann::ordered_json& j, const EquipDynamicData& r);
void from_json(const nlohmann::ordered_json& j, WeaponWidgetDynamicData& r);
void to_json(nlohmann::ordered_json& j, const WeaponWidgetDynamicData& r);
void from_json(const nlohmann::ordered_json& j, TalentStudyDynamicData& r);
void to_json(nlohmann::ordered_json& j, const TalentStudyDynamicData& r);
void from_json(const nlohmann::ordered_json& j, QuestsDynamicInfo& r);
void to_json(nlohmann::ordered_json& j, const QuestsDynamicInfo& r);
void from_json(const nlohmann::ordered_json& j, GuideInfo& r);
void to_json(nlohmann::ordered_json& j, const GuideInfo& r);

}  // namespace game
