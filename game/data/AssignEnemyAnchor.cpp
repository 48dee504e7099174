/*
 * Maps a fixed enemy placement to and from JSON.
 */
#include "game/data/AssignEnemyAnchor.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("ActorId", r.ActorId);
    io("AnchorId", r.AnchorId);
    // Optional: when absent there is no override, unlike a present config with empty lists.
    io("AIConfig", r.AIConfig);
    io("BossAreaName", r.BossAreaName);
    io("BossShowPrefabPath", r.BossShowPrefabPath);
    io("IsRelevanced", r.IsRelevanced);
}

}  // namespace

REDOUBT_JSON_BINDING(AssignEnemyAnchor)

}  // namespace game
