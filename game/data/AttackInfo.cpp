#include "game/data/AttackInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Distance", r.Distance);
    io("Angle", r.Angle);
    io("Strength", r.Strength);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, AttackInfo& r) {
    JsonReader in(j, "AttackInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const AttackInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
