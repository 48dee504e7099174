/*
 * Maps the two graph-name lists to JSON; ActorInfo and AssignEnemyAnchor nest this record.
 */
#include "game/data/AIConfig.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("BTNames", r.BTNames);
    io("FSMNames", r.FSMNames);
}

}  // namespace

REDOUBT_JSON_BINDING(AIConfig)

}  // namespace game
