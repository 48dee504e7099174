/*
 * Maps a timed effect to and from a JSON object keyed by its member names.
 */
#include "game/data/EffectInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Delay", r.Delay);
    io("EP", r.EP);
    io("Path", r.Path);
    io("Life", r.Life);
}

}  // namespace

REDOUBT_JSON_BINDING(EffectInfo)

}  // namespace game
