/*
 * Binds an unlock condition to JSON: two enum values and the number they are applied to.
 */
#include "game/data/UnlockInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("UnlockType", r.UnlockType);
    io("CompareType", r.CompareType);
    io("ParamInt", r.ParamInt);
}

}  // namespace

REDOUBT_JSON_BINDING(UnlockInfo)

}  // namespace game
