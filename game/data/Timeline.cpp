#include "game/data/Timeline.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("AnimationName", r.AnimationName);
    io("CD", r.CD);
    io("UseDistance", r.UseDistance);
    io("Duration", r.Duration);
    io("EffectPath", r.EffectPath);
    io("Attack", r.Attack);
    io("Bullet", r.Bullet);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, Timeline& r) {
    JsonReader in(j, "Timeline");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const Timeline& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
