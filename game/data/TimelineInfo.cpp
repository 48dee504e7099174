#include "game/data/TimelineInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Timelines", r.Timelines);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, TimelineInfo& r) {
    JsonReader in(j, "TimelineInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const TimelineInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
