#include "game/data/BattleDropInfo.h"

#include "game/data/JsonRead.h"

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

void from_json(const nlohmann::ordered_json& j, BattleDropInfo& r) {
    JsonReader in(j, "BattleDropInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const BattleDropInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
