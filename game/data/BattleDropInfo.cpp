/*
 * Maps a random drop rule to and from JSON; it holds numbers only and computes no chance here.
 */
#include "game/data/BattleDropInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("BaseRate", r.BaseRate);
    io("WaveGrow", r.WaveGrow);
    io("SceneGrow", r.SceneGrow);
    io("MaxCount", r.MaxCount);
    io("GrowWidth", r.GrowWidth);
}

}  // namespace

REDOUBT_JSON_BINDING(BattleDropInfo)

}  // namespace game
