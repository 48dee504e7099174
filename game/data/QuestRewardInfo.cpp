/*
 * Maps the kind, id, quality and amount of a quest reward to four JSON keys.
 */
#include "game/data/QuestRewardInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Type", r.Type);
    io("Id", r.Id);
    io("Quality", r.Quality);
    io("Count", r.Count);
}

}  // namespace

REDOUBT_JSON_BINDING(QuestRewardInfo)

}  // namespace game
