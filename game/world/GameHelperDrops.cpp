// The random battle and chest drops and the result panels' drop lists.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/template/Template.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BattleDropInfo.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/GameDataManager.h"
#include "game/data/QualityInfo.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/hud/DropItem.h"
#include "game/hud/DropWeaponItem.h"
#include "game/menu/GameMenu.h"

namespace game {

namespace {

/// The equipment draw over `count` quality weights read through weightOf(index): the id first, uniform
/// over the table in its order; then, from that id on, a quality drawn by the weights. When a quality
/// draw chooses no index (every weight 0, or rounding at the top of the range) the next id draws again;
/// a chosen quality the id lacks gives none. Walks the tables in place: nothing is allocated, so the
/// battle can roll while it runs.
template <typename WeightOf>
std::shared_ptr<const RoleEquipInfo> DrawEquip(std::size_t count, const WeightOf& weightOf) {
    const auto& table = GameDataManager::RoleEquipDicByQuality;
    if (table.empty()) return nullptr;
    float total = 0.0f;
    for (std::size_t i = 0; i < count; ++i) total += weightOf(i);
    // Each id owns an equal slice of the range 0 to 1. With 4 ids the step is 0.25, and r = 0.6
    // goes to 0.35, 0.10 and then -0.15, which picks the third id.
    const float step = 1.0f / static_cast<float>(table.size());
    float r = engine::Random::Value();
    for (const auto& [id, byQuality] : table) {
        r -= step;
        // Once r has dropped to 0 or below it stays there, so after a failed quality draw the
        // following ids pass this test too.
        if (r > 0.0f) continue;
        float q = engine::Random::Range(0.0f, total);
        for (std::size_t i = 0; i < count; ++i) {
            const float weight = weightOf(i);
            // A draw of exactly 0 would otherwise land on a leading quality whose weight is 0.
            if (!(weight > 0.0f)) continue;
            // With weights 6, 3, 1 the total is 10. A draw of 7 leaves 1 after the first weight
            // and -2 after the second, so index 1 is chosen.
            q -= weight;
            if (q > 0.0f) continue;
            // The weight's index is itself the quality key, so callers must order their weights by
            // quality number, starting at 0.
            auto found = byQuality.find(static_cast<int>(i));
            if (found == byQuality.end()) return nullptr;
            return found->second;
        }
    }
    return nullptr;
}

}  // namespace

float GameHelper::BattleDropChance(const BattleDropInfo& info, int wave) {
    const int mapIndex = UserData::CalculateSelectedBigMapIndex();
    // A remote table without a wave width would divide by zero: no wave steps then.
    const float steps = info.GrowWidth > 0.0f ? std::floor(static_cast<float>(wave) / info.GrowWidth) : 0.0f;
    // The base rate grows by powers. With BaseRate 0.1, SceneGrow 1.5 and WaveGrow 2, map 2 at
    // wave 7 with GrowWidth 3 has floor(7 / 3) = 2 steps, which gives 0.1 * 1.5 * 4 = 0.6. Map
    // index 1 leaves the scene factor at 1. The result is not capped at 1.
    return info.BaseRate * PowF(info.SceneGrow, static_cast<float>(mapIndex - 1)) *
           PowF(info.WaveGrow, steps);
}

bool GameHelper::HaveBattleDrop(const BattleDropInfo& info, int wave) {
    // A chance of 1 or more succeeds whenever the random value lies between 0 and 1.
    return engine::Random::Value() <= BattleDropChance(info, wave);
}

std::shared_ptr<const RoleEquipInfo> GameHelper::GetDropEquip(const std::vector<float>& qualityWeights) {
    return DrawEquip(qualityWeights.size(), [&qualityWeights](std::size_t i) { return qualityWeights[i]; });
}

// Picks one material with equal odds by the same slice walk as the equipment draw. The result is
// null for an empty table, or when rounding leaves r just above 0 after the last step, so callers
// must accept null.
std::shared_ptr<const EquipLevelUpItem> GameHelper::GetDropItem() {
    const auto& table = GameDataManager::EquipLevelUpItemDic;
    if (table.empty()) return nullptr;
    const float step = 1.0f / static_cast<float>(table.size());
    float r = engine::Random::Value();
    for (const auto& [id, item] : table) {
        r -= step;
        if (r <= 0.0f) return item;
    }
    return nullptr;
}

std::shared_ptr<const EquipLevelUpItem> GameHelper::GetChestDropItem(int& count) {
    std::shared_ptr<const EquipLevelUpItem> item = GetDropItem();
    // The count is drawn even when no item came out, so the caller's variable is set in either
    // case. The upper bound is passed as the maximum plus one, through a saturating add so that a
    // maximum at the integer limit does not wrap.
    count = engine::Random::Range(StaticDatas::ChestMinDropItemCount,
                                  SaturatingAdd(StaticDatas::ChestMaxDropItemCount, 1));
    return item;
}

std::shared_ptr<const RoleEquipInfo> GameHelper::GetChestDropEquip(
    const std::vector<std::shared_ptr<QualityInfo>>& qualities, int& adCount) {
    // The cap stops the growth of the weights after ChestMaxDropAdCount. With a cap of 3 and
    // adCount 5 the exponent is 3, so BaseRate 2 and GrowRate 1.5 give a weight of 6.75.
    const float exponent = static_cast<float>(std::min(StaticDatas::ChestMaxDropAdCount, adCount));
    std::shared_ptr<const RoleEquipInfo> equip =
        DrawEquip(qualities.size(), [&qualities, exponent](std::size_t i) {
            const QualityInfo* quality = qualities[i].get();
            // A null row weighs 0 but keeps its place, so the later indices still match their
            // quality numbers.
            return quality ? quality->BaseRate * PowF(quality->GrowRate, exponent) : 0.0f;
        });
    // The exponent was taken before this reset, so the reset lowers the weights of the next draw,
    // not of this one. A lower quality or an empty draw leaves adCount as it was.
    if (equip && equip->Quality >= StaticDatas::ChestResetQuality) adCount = 0;
    return equip;
}

namespace {

/// A new list entry under parent at local position 0 and the scale; none without a template or parent.
engine::Node* NewEntry(const std::shared_ptr<const engine::Template>& itemTemplate, engine::Node* parent,
                       float scale) {
    if (!itemTemplate || !parent) return nullptr;
    engine::Node* entry = itemTemplate->Instantiate(parent);
    if (!entry) return nullptr;
    entry->SetLocalPosition(glm::vec3(0.0f));
    entry->SetLocalScale(glm::vec3(scale));
    return entry;
}

void WarnNoList(const char* list, const std::shared_ptr<const engine::Template>& itemTemplate,
                const engine::Node* parent) {
    // When both are missing, the message names the entry template.
    if (itemTemplate && parent) return;
    engine::Log::Warning("{0}: no {1}: the list shows nothing, the loot is granted all the same", list,
                         itemTemplate ? "parent" : "entry template");
}

}  // namespace

void GameHelper::UpdateDropItems(const std::shared_ptr<const engine::Template>& itemTemplate,
                                 engine::Node* parent) {
    GameMenu* menu = GameMenu::Instance;
    // Without a menu nothing is listed, granted or marked, so the cache is left as it was for a
    // later call.
    if (!menu) return;
    WarnNoList("UpdateDropItems", itemTemplate, parent);
    // The diamond entry takes index 0 and pushes the materials' indices up by one. The amount is
    // only displayed here, not added to the user's data.
    const bool hasDiamond = menu->LevelCacheDiamond > 0;
    if (hasDiamond) {
        if (engine::Node* entry = NewEntry(itemTemplate, parent, 1.0f))
            if (DropItem* item = entry->GetComponent<DropItem>())
                item->Init(true, nullptr, menu->LevelCacheDiamond, parent, 0);
    }
    LevelDropCache<EquipLevelUpItem>& cache = menu->LevelCacheItems;
    // The entry of each material id listed so far (none when the template has no DropItem).
    std::vector<std::pair<int, DropItem*>> listed;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        const std::shared_ptr<const EquipLevelUpItem>& material = cache[i];
        if (!material) continue;
        auto known = std::find_if(listed.begin(), listed.end(),
                                  [&material](const auto& entry) { return entry.first == material->Id; });
        // Repeated materials share one entry whose count goes up. Ids 7, 9, 7 give two entries,
        // with the count of 7 raised once.
        if (known != listed.end()) {
            if (known->second) known->second->AddCount(1);
        } else {
            DropItem* item = nullptr;
            if (engine::Node* entry = NewEntry(itemTemplate, parent, 1.0f)) {
                item = entry->GetComponent<DropItem>();
                if (item) item->Init(false, material, 1, parent, static_cast<int>(i) + (hasDiamond ? 1 : 0));
            }
            // The id is recorded even when no entry could be made, so a repeat does not try to
            // build it again.
            listed.emplace_back(material->Id, item);
        }
        // Listing covers the whole cache, but granting covers only the part past the mark. With 5
        // records and Granted() at 3, indices 3 and 4 are added to the user's data. This stands
        // outside the entry checks, so a missing template does not cost the player the loot.
        if (i >= cache.Granted()) UserData::AddEquipLevelItems(material->Id, 1);
    }
    // Moved only after the loop, since the loop compares against the old mark. A second call then
    // rebuilds the list without granting again.
    cache.MarkAllGranted();
}

void GameHelper::UpdateDropEquips(const std::shared_ptr<const engine::Template>& itemTemplate,
                                  engine::Node* parent) {
    GameMenu* menu = GameMenu::Instance;
    if (!menu) return;
    WarnNoList("UpdateDropEquips", itemTemplate, parent);
    LevelDropCache<RoleEquipInfo>& cache = menu->LevelCacheEquips;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        const std::shared_ptr<const RoleEquipInfo>& record = cache[i];
        if (!record) continue;
        // Equipment is not merged: each record gets its own smaller entry, and its index is the
        // position in the cache, with skipped null records still counted.
        if (engine::Node* entry = NewEntry(itemTemplate, parent, 0.75f))
            if (DropWeaponItem* item = entry->GetComponent<DropWeaponItem>())
                item->Init(record, static_cast<int>(i), parent);
        // The same mark rule as for materials keeps a reopened panel from adding the equipment
        // twice.
        if (i >= cache.Granted())
            UserData::AddOneEquip(record->Id, record->Quality, 1, Texts::EquipDropStageInstance);
    }
    cache.MarkAllGranted();
}

// Hides the description group of each list entry; entries that have none are passed over.
void GameHelper::ClearDropEquipDesc(engine::Node* parent) {
    if (!parent) return;
    for (int i = 0; i < parent->ChildCount(); ++i) {
        engine::Node* child = parent->GetChild(i);
        if (!child) continue;
        if (engine::Node* desc = child->Find("GroupDesc", true)) desc->SetActive(false);
    }
}

}  // namespace game
