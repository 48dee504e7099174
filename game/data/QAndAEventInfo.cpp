#include "game/data/QAndAEventInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("DescYes", r.DescYes);
    io("DescNo", r.DescNo);
    io("ItemIdYes", r.ItemIdYes);
    io("ItemIdNo", r.ItemIdNo);
    io("HpChangePercentYes", r.HpChangePercentYes);
    io("HpChangePercentNo", r.HpChangePercentNo);
    io("AmmoChangeYes", r.AmmoChangeYes);
    io("AmmoChangeNo", r.AmmoChangeNo);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, QAndAEventInfo& r) {
    JsonReader in(j, "QAndAEventInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const QAndAEventInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
