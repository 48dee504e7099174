/*
 * Maps a battle random event to and from JSON; which of the later fields matter depends on
 * EventType.
 */
#include "game/data/BattleRandomEventInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    // Without this key the value stays -1, meaning no limit; an explicit 0 is not negative and so
    // is a limit.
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

REDOUBT_JSON_BINDING(BattleRandomEventInfo)

}  // namespace game
