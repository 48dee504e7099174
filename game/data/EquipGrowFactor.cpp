/*
 * Maps the growth record of one body part to and from JSON.
 */
#include "game/data/EquipGrowFactor.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    // Stored as a number: 2 is Accessory, and a missing key leaves 0, Helmet.
    io("Type", r.Type);
    io("Hp", r.Hp);
    io("Attack", r.Attack);
    io("CritPower", r.CritPower);
    io("Armor", r.Armor);
    io("DamageReduction", r.DamageReduction);
    io("ReloadSpeed", r.ReloadSpeed);
}

}  // namespace

REDOUBT_JSON_BINDING(EquipGrowFactor)

}  // namespace game
