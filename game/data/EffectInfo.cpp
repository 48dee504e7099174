#include "game/data/EffectInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Delay", r.Delay);
    io("EP", r.EP);
    io("Path", r.Path);
    io("Life", r.Life);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, EffectInfo& r) {
    JsonReader in(j, "EffectInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const EffectInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
