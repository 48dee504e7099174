#include "game/data/UnitInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Type", r.Type);
    io("AnchorId", r.AnchorId);
    io("ObstaclePath", r.ObstaclePath);
    io("CloseByTrigger", r.CloseByTrigger);
    io("CloseByAreaClear", r.CloseByAreaClear);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, UnitInfo& r) {
    JsonReader in(j, "UnitInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const UnitInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
