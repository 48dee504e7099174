#include "game/data/BattleIntervene.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("AcceptType", r.AcceptType);
    io("Conditions", r.Conditions);
    io("InterveneRewards", r.InterveneRewards);
    io("InterveneTimes", r.InterveneTimes);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, BattleIntervene& r) {
    JsonReader in(j, "BattleIntervene");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const BattleIntervene& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
