/*
 * Maps a map's unlocks to JSON: skills as ids, attachments as nested rewards.
 */
#include "game/data/BigMapUnlockReward.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Skills", r.Skills);
    io("WeaponWidgets", r.WeaponWidgets);
}

}  // namespace

REDOUBT_JSON_BINDING(BigMapUnlockReward)

}  // namespace game
