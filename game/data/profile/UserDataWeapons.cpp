// The profile's weapons and attachments: grants, levels, the chosen weapon, the battle loadout and the
// fitted attachments.

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfo.h"
#include "game/data/profile/UserData.h"

namespace game {

namespace {

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Returns a borrowed pointer that is null for an id missing from the table, so each caller tests
// it before use.
const WeaponInfo* FindWeapon(int id) {
    auto it = GameDataManager::WeaponInfoDic.find(id);
    return it != GameDataManager::WeaponInfoDic.end() ? it->second.get() : nullptr;
}

std::shared_ptr<WeaponWidgetInfo> FindWidget(int id) {
    auto it = GameDataManager::WeaponWidgetDic.find(id);
    return it != GameDataManager::WeaponWidgetDic.end() ? it->second : nullptr;
}

// The five attachment kinds are the only ones a weapon's record can store and read back by name: one
// more would fail the next load of every weapon's attachments.
bool IsWidgetType(WepaonWidgetType type) {
    // The name table's size sets the upper bound, so a kind that passes here can also index that
    // table, as ChangeWeaponWidget does.
    const int value = static_cast<int>(type);
    return value >= 0 && value < static_cast<int>(Texts::String_WidgetSlotName_CN.size());
}

// Finds the weapon's record or creates it on first use. Only a new record needs its WeaponId
// stamped; an existing one comes back with its fittings untouched.
WeaponWidgetDynamicData& WidgetRecord(int weaponId) {
    auto [it, created] = UserData::WeaponWidgetDynamicDataDic.emplace(weaponId);
    if (created) it->second.WeaponId = weaponId;
    return it->second;
}

// Visits the fitted attachments of a weapon that are owned and listed, in fitting order.
template <class F>
void ForEachFittedWidget(int weaponId, F&& visit) {
    auto record = UserData::WeaponWidgetDynamicDataDic.find(weaponId);
    if (record == UserData::WeaponWidgetDynamicDataDic.end()) return;
    for (const auto& [type, id] : record->second.WidgetSkinIds) {
        // Ownership is tested on reading, not only on fitting: a default attachment can sit in the
        // record and stay without effect until its id is unlocked.
        if (!UserData::IsWidgetUnlocked(id)) continue;
        if (auto widget = FindWidget(id)) visit(widget);
    }
}

}  // namespace

// A repeated grant returns before anything else, so the events, the default attachments and the
// "new" lists are handled once per weapon.
void UserData::UnlockWeapon(int weaponId) {
    if (Contains(UnlockedWeaponIds, weaponId)) return;
    UnlockedWeaponIds.push_back(weaponId);
    AddWeaponDefaultWidget(weaponId);
    GameHelper::LogEvent(Texts::StatisticsEventUnlockWeapon, {"weaponId", std::to_string(weaponId)});
    GameHelper::TTLogEvent("gt_weapon_unlock", {"weapon_id", weaponId});
    // The lookup creates a missing level as 0, which is then raised to 1. A level gathered before
    // the unlock, say 3, is kept.
    int& level = WeaponLevelDic[weaponId];
    if (level < 1) level = 1;
    // An id missing from the weapon table is still owned and levelled, but it never enters the
    // lists of new weapons.
    if (FindWeapon(weaponId)) {
        NewUnlockWeaponIds.push_back(weaponId);
        NewWeaponNoBattleIds.push_back(weaponId);
    }
}

// Fits each slot's default under the attachment's own kind, without unlocking it. If two slots
// name defaults of the same kind, the later slot wins.
void UserData::AddWeaponDefaultWidget(int weaponId) {
    const WeaponInfo* weapon = FindWeapon(weaponId);
    if (!weapon) return;
    for (const WeaponWidgetSlot& slot : weapon->SlotInfos) {
        if (slot.DefaultWidgetId <= 0) continue;
        // The record is made before the attachment is looked up, so a weapon with a default id
        // gets one even if nothing can be fitted.
        WeaponWidgetDynamicData& record = WidgetRecord(weaponId);
        auto widget = FindWidget(slot.DefaultWidgetId);
        if (!widget) continue;
        if (!IsWidgetType(widget->Type)) {
            engine::Log::Warning(
                "Profile: the default attachment {0} of weapon {1} has no kind {2}; it is not fitted",
                widget->Id, weaponId, static_cast<int>(widget->Type));
            continue;
        }
        record.WidgetSkinIds[widget->Type] = widget->Id;
    }
}

// A weapon without a stored level counts as level 0, and ownership is not required. At the maximum
// nothing is written.
void UserData::WeaponLevelUp(int weaponId, int add) {
    auto it = WeaponLevelDic.find(weaponId);
    const int level = it == WeaponLevelDic.end() ? 0 : it->second;
    if (level >= StaticDatas::WeaponLevelMax) return;
    // The sum saturates before it is capped, so a huge add cannot wrap around. One level below the
    // maximum, an add of 5 gives exactly the maximum.
    WeaponLevelDic[weaponId] = std::min(GameHelper::SaturatingAdd(level, add), StaticDatas::WeaponLevelMax);
}

// The first source that answers wins: the trial level, then 0 for an unlisted weapon, then 1 for
// one flagged NoShowInLib, and last the stored level.
int UserData::GetWeaponLevel(int weaponId) {
    // The hook may be unset, and it may return nothing for a weapon; both cases fall through to
    // the profile's own level.
    if (BattleWeaponTrialLevel) {
        if (auto trial = BattleWeaponTrialLevel(weaponId)) return *trial;
    }
    const WeaponInfo* weapon = FindWeapon(weaponId);
    if (!weapon) return 0;
    if (weapon->NoShowInLib) return 1;
    auto level = WeaponLevelDic.find(weaponId);
    return level == WeaponLevelDic.end() ? 0 : level->second;
}

// The slot changes only for a weapon that is both listed and owned; otherwise it keeps its
// content. The profile is saved either way.
void UserData::UpdateSlotWeapon(int slot, int weaponId) {
    if (FindWeapon(weaponId) && Contains(UnlockedWeaponIds, weaponId)) CharacterInventorys[slot] = weaponId;
    SaveUserData();
}

// Replaces the whole loadout with this one weapon in its own slot. An unlisted id leaves the
// loadout empty, though it is still recorded as selected. Nothing is saved here.
void UserData::UpdateSelectedWeapon(int weaponId) {
    CurrentSelectedWeaponId = weaponId;
    CharacterInventorys.clear();
    if (const WeaponInfo* weapon = FindWeapon(weaponId)) CharacterInventorys[weapon->SlotLimit] = weaponId;
}

// Goes back to the selected character's own weapon, which also empties the other slots through
// UpdateSelectedWeapon. Without a table or a matching character, nothing changes.
void UserData::UnequipWeapon() {
    const ActorInfo* actor = nullptr;
    if (GameDataManager::ActorInfos) {
        auto it = GameDataManager::ActorInfos->find(SelectedActorId);
        if (it != GameDataManager::ActorInfos->end()) actor = it->second.get();
    }
    if (!actor) {
        engine::Log::Warning("Profile: the selected character {0} is not in the table; the weapon stays",
                             SelectedActorId);
        return;
    }
    UpdateSelectedWeapon(actor->WeaponId);
}

// Only the id changes; the loadout stays as it is until UnequipWeapon or UpdateSelectedWeapon is
// called.
void UserData::UpdateSelectedActor(int actorId) {
    SelectedActorId = actorId;
}

void UserData::UnlockWidget(int id) {
    if (Contains(UnlockedWidgetIds, id)) return;
    UnlockedWidgetIds.push_back(id);
    if (FindWidget(id)) NewUnlockWidgetIds.push_back(id);
}

bool UserData::IsWidgetUnlocked(int id) {
    return Contains(UnlockedWidgetIds, id);
}

// Fits an owned attachment in place of the one of that kind. An id that is not owned takes the
// current one off instead.
void UserData::ChangeWeaponWidget(int weaponId, WepaonWidgetType widgetType, int newWidgetId) {
    if (!IsWidgetType(widgetType)) {
        engine::Log::Warning("Profile: attachment kind {0} does not exist; weapon {1} keeps its attachments",
                             static_cast<int>(widgetType), weaponId);
        return;
    }
    // Taken only after the kind check, so a rejected call neither creates a record nor reaches the
    // save.
    WeaponWidgetDynamicData& record = WidgetRecord(weaponId);
    if (IsWidgetUnlocked(newWidgetId)) {
        record.WidgetSkinIds[widgetType] = newWidgetId;
        if (auto widget = FindWidget(newWidgetId)) {
            GameHelper::TTLogEvent("gt_weapon_growup",
                                   {"weapon_id", weaponId, "slot_type",
                                    Texts::String_WidgetSlotName_CN[static_cast<std::size_t>(widgetType)],
                                    "part_name", widget->Name});
        }
    } else {
        record.WidgetSkinIds.erase(widgetType);
    }
    SaveUserData();
}

std::vector<std::shared_ptr<WeaponWidgetInfo>> UserData::GetWeaponWidgets(int weaponId) {
    std::vector<std::shared_ptr<WeaponWidgetInfo>> widgets;
    ForEachFittedWidget(weaponId, [&](const std::shared_ptr<WeaponWidgetInfo>& widget) {
        // Skins are left out here and returned by GetWeaponWidgetSkins, so the two lists never
        // share an entry.
        if (widget->Type != WepaonWidgetType::Skin) widgets.push_back(widget);
    });
    return widgets;
}

std::vector<std::shared_ptr<WeaponWidgetInfo>> UserData::GetWeaponWidgetSkins(int weaponId) {
    std::vector<std::shared_ptr<WeaponWidgetInfo>> skins;
    ForEachFittedWidget(weaponId, [&](const std::shared_ptr<WeaponWidgetInfo>& widget) {
        if (widget->Type == WepaonWidgetType::Skin) skins.push_back(widget);
    });
    return skins;
}

// Looks up by the kind the attachment was stored under, while the two list methods above sort by
// the attachment's own Type.
std::shared_ptr<WeaponWidgetInfo> UserData::GetWeaponWidgetInfoByType(int weaponId, WepaonWidgetType type) {
    auto record = WeaponWidgetDynamicDataDic.find(weaponId);
    if (record == WeaponWidgetDynamicDataDic.end()) return nullptr;
    auto fitted = record->second.WidgetSkinIds.find(type);
    // With nothing fitted the id becomes 0, which then has to pass the same ownership test as a
    // real one.
    const int id = fitted == record->second.WidgetSkinIds.end() ? 0 : fitted->second;
    if (!IsWidgetUnlocked(id)) return nullptr;
    return FindWidget(id);
}

// Adds up the factor over all fitted attachments, skins included: 0.25 and 0.5 give 0.75. With
// none fitted the result is 0.
float UserData::GetWeaponWidgetAttrFactor(int weaponId, WeaponWidgetAttrType attrType) {
    float sum = 0.0f;
    ForEachFittedWidget(weaponId, [&](const std::shared_ptr<WeaponWidgetInfo>& widget) {
        sum += GetWidgetFactorByType(*widget, attrType);
    });
    return sum;
}

float UserData::GetWidgetFactorByType(const WeaponWidgetInfo& widgetInfo, WeaponWidgetAttrType attrType) {
    switch (attrType) {
        case WeaponWidgetAttrType::Attack:
            return widgetInfo.Attack;
        case WeaponWidgetAttrType::Accuracy:
            return widgetInfo.Accuracy;
        case WeaponWidgetAttrType::Capacity:
            return static_cast<float>(widgetInfo.Capacity);
        case WeaponWidgetAttrType::BulletInventory:
            return static_cast<float>(widgetInfo.BulletInventory);
        // An attribute without a field here contributes 0, so it leaves the sum unchanged.
        default:
            return 0.0f;
    }
}

// Joins the lists in fitting order and keeps duplicates: attachments with buffs {1, 2} and {2}
// give {1, 2, 2}.
std::vector<int> UserData::GetWeaponWidgetBuffIds(int weaponId) {
    std::vector<int> buffs;
    ForEachFittedWidget(weaponId, [&](const std::shared_ptr<WeaponWidgetInfo>& widget) {
        buffs.insert(buffs.end(), widget->BuffId.begin(), widget->BuffId.end());
    });
    return buffs;
}

}  // namespace game
