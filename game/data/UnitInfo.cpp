/*
 * Binds a placed unit to a JSON object, using one field list for reading and writing so that both
 * directions keep the same keys.
 */
#include "game/data/UnitInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Type", r.Type);
    io("AnchorId", r.AnchorId);
    io("ObstaclePath", r.ObstaclePath);
    io("CloseByTrigger", r.CloseByTrigger);
    io("CloseByAreaClear", r.CloseByAreaClear);
}

}  // namespace

REDOUBT_JSON_BINDING(UnitInfo)

}  // namespace game
