#include "game/data/BulletInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Offset", r.Offset);
    io("Life", r.Life);
    io("PrefabPath", r.PrefabPath);
    io("Speed", r.Speed);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, BulletInfo& r) {
    JsonReader in(j, "BulletInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const BulletInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
