#include "game/data/Condition.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("CompleteType", r.CompleteType);
    io("CompareType", r.CompareType);
    io("CompareId", r.CompareId);
    io("CompareCount", r.CompareCount);
    io("CompareStr", r.CompareStr);
    io("CompareParams", r.CompareParams);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, Condition& r) {
    JsonReader in(j, "Condition");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const Condition& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
