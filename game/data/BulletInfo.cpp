/*
 * Maps a projectile's offset, lifetime, template path and speed to JSON; missing keys leave zeros
 * and an empty path.
 */
#include "game/data/BulletInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Offset", r.Offset);
    io("Life", r.Life);
    io("PrefabPath", r.PrefabPath);
    io("Speed", r.Speed);
}

}  // namespace

REDOUBT_JSON_BINDING(BulletInfo)

}  // namespace game
