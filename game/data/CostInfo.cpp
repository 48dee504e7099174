#include "game/data/CostInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Type", r.Type);
    io("Count", r.Count);
    io("Percent", r.Percent);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, CostInfo& r) {
    JsonReader in(j, "CostInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const CostInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
