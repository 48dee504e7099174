/*
 * Maps a condition to and from JSON. Skills, interventions and random events all nest this record,
 * so changing a key here changes the format of all three.
 */
#include "game/data/Condition.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("CompleteType", r.CompleteType);
    io("CompareType", r.CompareType);
    io("CompareId", r.CompareId);
    io("CompareCount", r.CompareCount);
    io("CompareStr", r.CompareStr);
    io("CompareParams", r.CompareParams);
}

}  // namespace

REDOUBT_JSON_BINDING(Condition)

}  // namespace game
