/*
 * Binds a timeline asset, its id and its list of attacks, to JSON.
 */
#include "game/data/TimelineInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Timelines", r.Timelines);
}

}  // namespace

REDOUBT_JSON_BINDING(TimelineInfo)

}  // namespace game
