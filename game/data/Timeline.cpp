/*
 * Binds one attack of a timeline to JSON, with its nested reach and projectile records handled as
 * values under their own keys.
 */
#include "game/data/Timeline.h"

#include "game/core/JsonRead.h"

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

REDOUBT_JSON_BINDING(Timeline)

}  // namespace game
