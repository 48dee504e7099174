/*
 * Names the three JSON keys of a cost once, for whichever Io is passed.
 */
#include "game/data/CostInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Type", r.Type);
    io("Count", r.Count);
    io("Percent", r.Percent);
}

}  // namespace

REDOUBT_JSON_BINDING(CostInfo)

}  // namespace game
