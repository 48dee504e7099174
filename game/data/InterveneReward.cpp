#include "game/data/InterveneReward.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("RewardType", r.RewardType);
    io("RewardId", r.RewardId);
    io("InterveneMultiplyFactor", r.InterveneMultiplyFactor);
    io("IntervenePlusFactor", r.IntervenePlusFactor);
    io("InterveneAssignFactor", r.InterveneAssignFactor);
    io("EnemyMaxCount", r.EnemyMaxCount);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, InterveneReward& r) {
    JsonReader in(j, "InterveneReward");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const InterveneReward& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
