/*
 * Maps an intervention rule to and from JSON, nesting its conditions and rewards as whole records.
 */
#include "game/data/BattleIntervene.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("AcceptType", r.AcceptType);
    // An empty list holds trivially, as all conditions must hold.
    io("Conditions", r.Conditions);
    io("InterveneRewards", r.InterveneRewards);
    io("InterveneTimes", r.InterveneTimes);
}

}  // namespace

REDOUBT_JSON_BINDING(BattleIntervene)

}  // namespace game
