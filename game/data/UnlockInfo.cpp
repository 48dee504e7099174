#include "game/data/UnlockInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("UnlockType", r.UnlockType);
    io("CompareType", r.CompareType);
    io("ParamInt", r.ParamInt);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, UnlockInfo& r) {
    JsonReader in(j, "UnlockInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const UnlockInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
