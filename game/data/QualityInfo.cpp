#include "game/data/QualityInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("BaseRate", r.BaseRate);
    io("GrowRate", r.GrowRate);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, QualityInfo& r) {
    JsonReader in(j, "QualityInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const QualityInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
