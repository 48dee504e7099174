/*
 * Binds the attachment bonuses to JSON; the four values share one field list, so reading and
 * writing use the same keys.
 */
#include "game/data/WeaponWidgetInfluenceData.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("DefaultAmmoFactor", r.DefaultAmmoFactor);
    io("ReloadSpeed", r.ReloadSpeed);
    io("AttackFactor", r.AttackFactor);
    io("ProbabilitySpeedSlow", r.ProbabilitySpeedSlow);
}

}  // namespace

REDOUBT_JSON_BINDING(WeaponWidgetInfluenceData)

}  // namespace game
