/*
 * Maps a scope's view angle, camera offset, mode, shake and lock speed to five JSON keys.
 */
#include "game/data/ScopeInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Fov", r.Fov);
    io("AimOffset", r.AimOffset);
    io("Mode", r.Mode);
    io("ShakeForce", r.ShakeForce);
    io("LockSpeed", r.LockSpeed);
}

}  // namespace

REDOUBT_JSON_BINDING(ScopeInfo)

}  // namespace game
