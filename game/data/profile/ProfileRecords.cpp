/*
 * Moves the profile's saved records between memory and JSON. Four of them share one field
 * template, which serves reading and writing alike, while the weapon attachments have a
 * hand-written pair. Both directions of that pair use the same name table, so its order decides
 * which kind a saved name stands for.
 */
#include "game/data/profile/ProfileRecords.h"

#include <array>
#include <string>

#include "game/core/JsonRead.h"
#include "game/data/GuideStaticData.h"
#include "game/data/QuestsStaticData.h"

namespace game {
namespace {

// The position is the kind's numeric value: "Magazine" at index 2 is read as kind 2, and kind 2 is
// written as "Magazine". Reordering the names would give saved attachments another kind.
constexpr std::array<const char*, 5> kWidgetTypeNames = {"Muzzle", "Sight", "Magazine", "Grip", "Skin"};

template <class Io, class R>
void Fields(Io& io, R& r) {
    if constexpr (std::is_same_v<std::remove_const_t<R>, EquipDynamicData>) {
        io("Id", r.Id);
        io("EquipId", r.EquipId);
        io("Quality", r.Quality);
        io("Level", r.Level);
        io("IsEquiped", r.IsEquiped);
        io("EquipedSlot", r.EquipedSlot);
    } else if constexpr (std::is_same_v<std::remove_const_t<R>, TalentStudyDynamicData>) {
        io("Id", r.Id);
        io("Level", r.Level);
        io("Time", r.Time);
        io("IsStartStudyState", r.IsStartStudyState);
        io("IsCompleteGetState", r.IsCompleteGetState);
    } else if constexpr (std::is_same_v<std::remove_const_t<R>, QuestsDynamicInfo>) {
        io("Id", r.Id);
        io("QuestsState", r.QuestsState);
        io("Progress", r.Progress);
        io("StaticData", r.StaticData);
        io("ParamsCompletedList", r.ParamsCompletedList);
    } else {
        io("Id", r.Id);
        io("GuideState", r.GuideState);
        io("StaticData", r.StaticData);
    }
}

}  // namespace

REDOUBT_JSON_BINDING(EquipDynamicData)
REDOUBT_JSON_BINDING(TalentStudyDynamicData)
REDOUBT_JSON_BINDING(QuestsDynamicInfo)
REDOUBT_JSON_BINDING(GuideInfo)

// The attachment map is keyed by the kinds' names, which the generic int-keyed map reading does not know.
void from_json(const nlohmann::ordered_json& j, WeaponWidgetDynamicData& r) {
    JsonReader in(j, "WeaponWidgetDynamicData");
    in("WeaponId", r.WeaponId);
    // Cleared before the checks, so a missing or null member leaves no attachments, even when `r`
    // held some before.
    r.WidgetSkinIds.clear();
    auto it = j.is_object() ? j.find("WidgetSkinIds") : j.end();
    if (it == j.end() || it->is_null()) return;
    if (!it->is_object()) throw JsonFieldError("WidgetSkinIds", "type must be object");
    for (auto member = it->begin(); member != it->end(); ++member) {
        int kind = -1;
        for (std::size_t i = 0; i < kWidgetTypeNames.size(); ++i) {
            if (member.key() == kWidgetTypeNames[i]) kind = static_cast<int>(i);
        }
        // One unknown name ends the whole read with an exception; for "Barrel" the path passed on
        // is WidgetSkinIds.Barrel.
        if (kind < 0) throw JsonFieldError("WidgetSkinIds." + member.key(), "not an attachment kind");
        int id = 0;
        JsonRead::Get(member.value(), id);
        r.WidgetSkinIds[static_cast<WepaonWidgetType>(kind)] = id;
    }
}

void to_json(nlohmann::ordered_json& j, const WeaponWidgetDynamicData& r) {
    j = nlohmann::ordered_json::object();
    j["WeaponId"] = r.WeaponId;
    // Made an object up front so that a weapon with no attachments saves {} and not null.
    nlohmann::ordered_json skins = nlohmann::ordered_json::object();
    for (const auto& [kind, id] : r.WidgetSkinIds) {
        const auto index = static_cast<std::size_t>(kind);
        skins[index < kWidgetTypeNames.size() ? kWidgetTypeNames[index] : std::to_string(index)] = id;
    }
    j["WidgetSkinIds"] = std::move(skins);
}

}  // namespace game
