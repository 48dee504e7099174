/*
 * Names the JSON keys of a special attack in one list, so that reading and writing cannot drift
 * apart.
 */
#include "game/data/SuperFireInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Path", r.Path);
    io("WeaponId", r.WeaponId);
    io("AttackCount", r.AttackCount);
    io("SoundPath", r.SoundPath);
    io("Type", r.Type);
}

}  // namespace

REDOUBT_JSON_BINDING(SuperFireInfo)

}  // namespace game
