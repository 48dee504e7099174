// Equipment progression: gains, equipping, levelling and merging of the owned items.

#include <algorithm>
#include <climits>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/InfluenceRules.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/UserData.h"

namespace game {

namespace {

/// Whether the slot table has the slot.
bool IsEquipSlot(int slot) {
    // The search covers the slot lists of all parts, so a slot counts whichever part lists it. The
    // part of the item meant for the slot plays no role in the answer.
    for (const auto& [part, slots] : StaticDatas::UserDefaultSlotTypeDic) {
        if (std::find(slots.begin(), slots.end(), slot) != slots.end()) return true;
    }
    return false;
}

/// "gt_equ_growup": one item gained or grown, named by its record at the given quality.
void LogEquipGrowth(int id, const RoleEquipInfo& record, int quality, int level, const std::string& source) {
    // A quality outside the name table, negative or past its end, is logged with an empty name
    // instead of indexing out of range.
    const auto& qualities = Texts::String_EquipQualityStr_CN;
    const std::string qualityName =
        quality >= 0 && quality < static_cast<int>(qualities.size()) ? qualities[quality] : "";
    GameHelper::TTLogEvent("gt_equ_growup", {"equ_id", id, "equ_name", record.Name, "equ_position",
                                             GameHelper::GetEquipPartName(record.Type), "equ_qua",
                                             qualityName, "equ_lev", level, "equ_source", source});
}

// Equipment influence is only held by a running battle. With no battle world there is nothing to
// recompute and the call does nothing.
void RebuildEquipInfluence() {
    if (IBattleWorld::Current) InfluenceRules::InitEquipInfluenceData(*IBattleWorld::Current);
}

/// The materials spent to take an item from level 1 to `level`.
long long LevelUpMaterials(int level) {
    // Each step is priced at the level it starts from, so level 4 sums the costs of levels 1, 2
    // and 3, and level 1 costs 0. The sum is a long long, so that adding up several items cannot
    // overflow an int before the caller clamps it.
    long long total = 0;
    for (int l = 1; l < level; ++l) total += StaticDatas::GetEquipLevelUpCostItemCount(l);
    return total;
}

}  // namespace

// Rebuilds both views from AllEquipDic, which is the authority: the views hold copies, so a change
// made to an item there shows in them only after this runs or after the same change is written to
// the view. Afterwards each owned item is in exactly one view, the equipped one keyed by slot and
// the unequipped one by item id.
void UserData::UpdateEquipedEquip() {
    EquipedEquipDic.clear();
    UnequipedEquipDic.clear();
    // An item equipped in a slot the slot table lacks (slot 5, which an older build wrote) is released:
    // no screen shows that slot, so nothing could take it off. Of two items claiming one slot, the later
    // one in stored order keeps it and the earlier one is released, so that it is still listed among the
    // unequipped items rather than in neither view.
    std::map<int, int> occupant;
    // The first pass only settles who owns each slot. With items 4 and 9 both claiming slot 2,
    // stored in that order, occupant[2] ends as 9, and the second pass releases 4. Both loops bind
    // by reference, so a release is also written to AllEquipDic.
    for (auto& [id, item] : AllEquipDic) {
        if (!item.IsEquiped) continue;
        if (IsEquipSlot(item.EquipedSlot)) {
            occupant[item.EquipedSlot] = id;
        } else {
            item.IsEquiped = false;
        }
    }
    for (auto& [id, item] : AllEquipDic) {
        if (item.IsEquiped && occupant[item.EquipedSlot] != id) item.IsEquiped = false;
        if (item.IsEquiped) {
            EquipedEquipDic[item.EquipedSlot] = item;
        } else {
            UnequipedEquipDic[id] = item;
        }
    }
}

void UserData::AddOneEquip(int equipId, int quality, int level, const std::string& source) {
    // A counter behind the ids in use (a damaged profile) must not replace an owned item.
    while (AllEquipDic.contains(currentItemUniqueId)) ++currentItemUniqueId;
    EquipDynamicData item;
    item.Id = currentItemUniqueId++;
    item.EquipId = equipId;
    item.Quality = quality;
    item.Level = level;
    // The item is filed in both the unequipped view and AllEquipDic, because EquipOneEquip refuses
    // an id that is missing from either. It is kept and saved even when no record matches its id
    // and quality; only the log entry needs the record.
    UnequipedEquipDic[item.Id] = item;
    AllEquipDic[item.Id] = item;
    NewEquipIds.push_back(item.Id);
    HasOwnedEquip = true;
    SaveUserData();
    if (const RoleEquipInfo* record = GameDataManager::FindRoleEquip(equipId, quality)) {
        LogEquipGrowth(equipId, *record, quality, level, source);
    }
}

// Changes the stock of one material, where a negative count spends. The change is applied whole or
// not at all: holding 5, a count of -8 would leave -3, so the stock stays at 5, nothing is saved
// and the result is false.
bool UserData::AddEquipLevelItems(int id, int count) {
    auto held = EquipLevelUpItemDic.find(id);
    // A material never held counts as 0. The 0LL makes the whole sum long long, so a total above
    // INT_MAX is seen by the range test instead of overflowing.
    const long long total = (held == EquipLevelUpItemDic.end() ? 0LL : held->second) + count;
    if (total < 0 || total > INT_MAX) {
        engine::Log::Warning("Equipment: a change of {0} to material {1} would leave {2}; nothing changes",
                             count, id, total);
        return false;
    }
    EquipLevelUpItemDic[id] = static_cast<int>(total);
    SaveUserData();
    return true;
}

// Merges the listed items into the first one, which keeps its id and rises one quality; the others
// are consumed. All ids are checked before anything is changed, so a false result leaves the
// equipment as it was.
bool UserData::CompoundEquips(const std::vector<int>& ids) {
    // The empty test still matters when the configured count is 0, since ids[0] is read next.
    if (static_cast<int>(ids.size()) != StaticDatas::CompoundEquipsCount || ids.empty()) return false;
    auto keptIt = AllEquipDic.find(ids[0]);
    if (keptIt == AllEquipDic.end() || keptIt->second.Quality >= StaticDatas::MaxEquipQuality) return false;
    const EquipDynamicData kept = keptIt->second;

    int maxLevel = kept.Level;
    std::vector<int> levels = {kept.Level};
    bool equipped = false;
    int slot = -1;
    for (std::size_t i = 1; i < ids.size(); ++i) {
        // A repeated id would consume an item twice, or the kept item itself.
        const bool repeated = std::find(ids.begin(), ids.begin() + static_cast<long>(i), ids[i]) !=
                              ids.begin() + static_cast<long>(i);
        auto it = AllEquipDic.find(ids[i]);
        if (repeated || it == AllEquipDic.end() || it->second.EquipId != kept.EquipId ||
            it->second.Quality != kept.Quality) {
            engine::Log::Error("Compound Equips Error");
            return false;
        }
        const EquipDynamicData& item = it->second;
        maxLevel = std::max(maxLevel, item.Level);
        levels.push_back(item.Level);
        // If several consumed items are equipped, the first in list order decides the slot.
        if (!equipped && item.IsEquiped) {
            equipped = true;
            slot = item.EquipedSlot;
        }
    }
    // Only one entry at the highest level is dropped, since the merged item carries that level on;
    // the rest are refunded. Levels 3, 5 and 1 give a merged level of 5 and a refund for 3 and 1,
    // which is the costs of levels 1 and 2 plus nothing.
    levels.erase(std::find(levels.begin(), levels.end(), maxLevel));

    for (std::size_t i = 1; i < ids.size(); ++i) AllEquipDic.erase(ids[i]);
    // The merged item is equipped exactly when a consumed one was, in that one's slot; when only the kept
    // item was equipped, its slot comes out empty.
    EquipDynamicData& merged = AllEquipDic.at(kept.Id);
    // The item is fetched again by id after the erasures, so no iterator from before them is used.
    // This relies on every item being stored under its own Id, as AddOneEquip does.
    merged.Quality += 1;
    merged.Level = maxLevel;
    merged.IsEquiped = equipped;
    if (equipped) merged.EquipedSlot = slot;
    const EquipDynamicData result = merged;
    // Drops the consumed items from the views and refreshes the merged one. It has to come before
    // CheckEquipSlots, which reads the equipped view.
    UpdateEquipedEquip();

    // The record is the one for the new quality, so the refund is paid in the material that the
    // merged item uses. Without a record the merge still stands and returns true, but refund and
    // log entry are skipped.
    const RoleEquipInfo* record = GameDataManager::FindRoleEquip(result.EquipId, result.Quality);
    if (!record) {
        engine::Log::Warning("Equipment: no record of equipment {0} at quality {1}; nothing is refunded",
                             result.EquipId, result.Quality);
    } else {
        long long refund = 0;
        for (int level : levels) refund += LevelUpMaterials(level);
        if (refund > 0)
            AddEquipLevelItems(record->LevelUpCostId, static_cast<int>(std::min<long long>(refund, INT_MAX)));
    }
    RebuildEquipInfluence();
    if (record) LogEquipGrowth(result.Id, *record, result.Quality, result.Level, Texts::EquipDropStageMerge);
    QuestsManager::Instance().Check(CompleteType::MergeEquip, result.Quality, 0, 0, 1, 0, false, nullptr,
                                    CompareType::Equal);
    CheckEquipSlots();
    return true;
}

// Reports the lowest equipped quality, the number of filled slots and, through the shared params1,
// each quality. Qualities 3, 1 and 2 report 1 with a count of 3; with nothing equipped the lowest
// is -1 and the count 0. Callers must update the equipped view first.
void UserData::CheckEquipSlots() {
    params1.clear();
    int lowest = -1;
    for (const auto& [slot, item] : EquipedEquipDic) {
        if (lowest < 0 || item.Quality < lowest) lowest = item.Quality;
        params1.push_back(item.Quality);
    }
    QuestsManager::Instance().Check(CompleteType::AllEquip, lowest, 0, 0,
                                    static_cast<int>(EquipedEquipDic.size()), 0, false, &params1,
                                    CompareType::EGreater);
}

void UserData::EquipOneEquip(int id, int slotIndex) {
    auto unequipped = UnequipedEquipDic.find(id);
    auto owned = AllEquipDic.find(id);
    if (unequipped == UnequipedEquipDic.end() || owned == AllEquipDic.end()) {
        engine::Log::Warning("Equipment: item {0} is not an unequipped item; nothing is equipped", id);
        return;
    }
    if (!IsEquipSlot(slotIndex)) {
        engine::Log::Warning("Equipment: there is no slot {0}; nothing is equipped", slotIndex);
        return;
    }
    // Works on a copy, because the entry it came from is erased below. The same copy then goes
    // into AllEquipDic and the equipped view, keeping the two equal.
    EquipDynamicData item = unequipped->second;
    item.IsEquiped = true;
    item.EquipedSlot = slotIndex;
    owned->second = item;
    UnequipedEquipDic.erase(id);
    // A slot holds one item, so its previous occupant is released in AllEquipDic and moved to the
    // unequipped view before the slot is overwritten. Equipping item 12 over item 7 leaves 12 in
    // the slot and 7 listed as unequipped.
    if (auto previous = EquipedEquipDic.find(slotIndex); previous != EquipedEquipDic.end()) {
        EquipDynamicData old = previous->second;
        old.IsEquiped = false;
        if (auto stored = AllEquipDic.find(old.Id); stored != AllEquipDic.end()) stored->second = old;
        UnequipedEquipDic[old.Id] = old;
    }
    EquipedEquipDic[slotIndex] = item;
    CheckEquipSlots();
    SaveUserData();
    RebuildEquipInfluence();
}

void UserData::UnequipOneEquip(int slotIndex) {
    if (auto equipped = EquipedEquipDic.find(slotIndex); equipped != EquipedEquipDic.end()) {
        // Copied before the erase, which ends the life of the entry. For an empty slot this block
        // is skipped, yet the quest check, save and influence rebuild still run.
        EquipDynamicData item = equipped->second;
        item.IsEquiped = false;
        EquipedEquipDic.erase(slotIndex);
        if (auto stored = AllEquipDic.find(item.Id); stored != AllEquipDic.end()) stored->second = item;
        UnequipedEquipDic[item.Id] = item;
    }
    CheckEquipSlots();
    SaveUserData();
    RebuildEquipInfluence();
}

// Only answers the question and changes nothing. An unknown item, a missing record, an item at its
// maximum level, or too little material or Diamond all give false. Both costs are read at the
// current level, the same pricing LevelUpMaterials sums for refunds.
bool UserData::CheckEquipCanLevelUp(int id) {
    auto it = AllEquipDic.find(id);
    if (it == AllEquipDic.end()) return false;
    const EquipDynamicData& item = it->second;
    const RoleEquipInfo* record = GameDataManager::FindRoleEquip(item.EquipId, item.Quality);
    if (!record || item.Level >= record->MaxLv) return false;
    auto held = EquipLevelUpItemDic.find(record->LevelUpCostId);
    const int materials = held == EquipLevelUpItemDic.end() ? 0 : held->second;
    if (materials < StaticDatas::GetEquipLevelUpCostItemCount(item.Level)) return false;
    return Diamond >= StaticDatas::GetEquipLevelUpCostDiamondCount(item.Level);
}

void UserData::LevelUpEquip(int id) {
    if (!CheckEquipCanLevelUp(id)) return;
    EquipDynamicData& item = AllEquipDic.at(id);
    item.Level += 1;
    // The view holds a copy, so the new level is written there too. The id is compared because the
    // slot entry could belong to another item.
    if (item.IsEquiped) {
        if (auto view = EquipedEquipDic.find(item.EquipedSlot);
            view != EquipedEquipDic.end() && view->second.Id == id)
            view->second = item;
    } else if (auto view = UnequipedEquipDic.find(id); view != UnequipedEquipDic.end()) {
        view->second = item;
    }
    // The record is found by equipment id and quality, neither of which levelling changes, so the
    // lookup that succeeded in the check succeeds again.
    const EquipDynamicData grown = item;
    // The check above found the record.
    const RoleEquipInfo& record = *GameDataManager::FindRoleEquip(grown.EquipId, grown.Quality);
    RebuildEquipInfluence();
    LogEquipGrowth(grown.EquipId, record, grown.Quality, grown.Level, Texts::EquipDropStageUpgrade);
    QuestsManager::Instance().Check(CompleteType::UpgradeEquip, grown.Quality, 0, 0, grown.Level, 0, false,
                                    nullptr, CompareType::Equal);
}

std::vector<EquipDynamicData> UserData::SortedUnequipedEquips() {
    // Filed by (quality, part) in listing order, then by equipment id in filing order.
    using Groups = OrderedMap<int, std::vector<EquipDynamicData>>;
    std::map<std::pair<int, int>, Groups> filed;
    std::vector<EquipDynamicData> unknown;
    // The member EquipSortType hides the enum of the same name here, hence the game::
    // qualification.
    const bool byQuality = EquipSortType == game::EquipSortType::Quality;
    for (const auto& [id, item] : UnequipedEquipDic) {
        const RoleEquipInfo* record = GameDataManager::FindRoleEquip(item.EquipId, item.Quality);
        if (!record) {
            unknown.push_back(item);
            continue;
        }
        const int part = static_cast<int>(record->Type);
        // The map sorts keys upwards, so quality is negated to list the highest first. By quality,
        // (-4, 1) precedes (-3, 0); by part, (0, -3) precedes (1, -4).
        const auto key = byQuality ? std::pair(-item.Quality, part) : std::pair(part, -item.Quality);
        filed[key][item.EquipId].push_back(item);
    }
    std::vector<EquipDynamicData> sorted;
    sorted.reserve(UnequipedEquipDic.size());
    for (auto& [key, groups] : filed) {
        std::vector<std::vector<EquipDynamicData>*> order;
        for (auto& [equipId, items] : groups) order.push_back(&items);
        // Groups are ordered by the Id of their first filed item. This must precede the sort by
        // level below, which can change which item is in front.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto* a, const auto* b) { return a->front().Id < b->front().Id; });
        for (auto* items : order) {
            std::stable_sort(items->begin(), items->end(),
                             [](const auto& a, const auto& b) { return a.Level > b.Level; });
            sorted.insert(sorted.end(), items->begin(), items->end());
        }
    }
    // Items without a record have no part to sort by, so they go last in view order instead of
    // vanishing from the list.
    sorted.insert(sorted.end(), unknown.begin(), unknown.end());
    return sorted;
}

}  // namespace game
