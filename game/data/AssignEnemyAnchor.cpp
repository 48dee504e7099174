#include "game/data/AssignEnemyAnchor.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("ActorId", r.ActorId);
    io("AnchorId", r.AnchorId);
    io("AIConfig", r.AIConfig);
    io("BossAreaName", r.BossAreaName);
    io("BossShowPrefabPath", r.BossShowPrefabPath);
    io("IsRelevanced", r.IsRelevanced);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, AssignEnemyAnchor& r) {
    JsonReader in(j, "AssignEnemyAnchor");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const AssignEnemyAnchor& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
