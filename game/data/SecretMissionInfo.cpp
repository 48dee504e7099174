/*
 * Maps a secret mission to eight JSON keys, with a whole RewardInfo nested under Reward and an
 * optional condition list under UnlockInfos.
 */
#include "game/data/SecretMissionInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("Time", r.Time);
    io("CanDouble", r.CanDouble);
    io("NoShowInLib", r.NoShowInLib);
    io("Reward", r.Reward);
    io("UnlockInfos", r.UnlockInfos);
}

}  // namespace

REDOUBT_JSON_BINDING(SecretMissionInfo)

}  // namespace game
