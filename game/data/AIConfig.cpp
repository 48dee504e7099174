#include "game/data/AIConfig.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("BTNames", r.BTNames);
    io("FSMNames", r.FSMNames);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, AIConfig& r) {
    JsonReader in(j, "AIConfig");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const AIConfig& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
