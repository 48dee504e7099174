/*
 * Maps an attack's distance, angle and strength to JSON; missing keys leave 0.
 */
#include "game/data/AttackInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Distance", r.Distance);
    io("Angle", r.Angle);
    io("Strength", r.Strength);
}

}  // namespace

REDOUBT_JSON_BINDING(AttackInfo)

}  // namespace game
