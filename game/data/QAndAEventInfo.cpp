/*
 * Pairs the eleven JSON keys of QAndAEventInfo with their members; text, item, health and
 * ammunition each have a separate key for the yes and the no answer.
 */
#include "game/data/QAndAEventInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("DescYes", r.DescYes);
    io("DescNo", r.DescNo);
    io("ItemIdYes", r.ItemIdYes);
    io("ItemIdNo", r.ItemIdNo);
    io("HpChangePercentYes", r.HpChangePercentYes);
    io("HpChangePercentNo", r.HpChangePercentNo);
    io("AmmoChangeYes", r.AmmoChangeYes);
    io("AmmoChangeNo", r.AmmoChangeNo);
}

}  // namespace

REDOUBT_JSON_BINDING(QAndAEventInfo)

}  // namespace game
