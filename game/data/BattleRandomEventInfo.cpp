#include "game/data/BattleRandomEventInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("MaxShowTime", r.MaxShowTime);
    io("ConditionGrowFactor", r.ConditionGrowFactor);
    io("TriggerCondition", r.TriggerCondition);
    io("EventType", r.EventType);
    io("MaxItemCount", r.MaxItemCount);
    io("ShopItemIdProbs", r.ShopItemIdProbs);
    io("ChooseOneItemIdProbs", r.ChooseOneItemIdProbs);
    io("RandomCostInfos", r.RandomCostInfos);
    io("QAndARandomEventIds", r.QAndARandomEventIds);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, BattleRandomEventInfo& r) {
    JsonReader in(j, "BattleRandomEventInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const BattleRandomEventInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
