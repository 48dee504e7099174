/*
 * Lists the six JSON keys of InterveneReward with their members once, in a template over io, so
 * whatever io object is passed visits them in this order.
 */
#include "game/data/InterveneReward.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("RewardType", r.RewardType);
    io("RewardId", r.RewardId);
    io("InterveneMultiplyFactor", r.InterveneMultiplyFactor);
    io("IntervenePlusFactor", r.IntervenePlusFactor);
    io("InterveneAssignFactor", r.InterveneAssignFactor);
    io("EnemyMaxCount", r.EnemyMaxCount);
}

}  // namespace

REDOUBT_JSON_BINDING(InterveneReward)

}  // namespace game
