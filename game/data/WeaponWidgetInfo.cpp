/*
 * Binds a weapon attachment to JSON, including its lists of buffs, usable weapons and scopes.
 */
#include "game/data/WeaponWidgetInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

// The order of the calls does not affect reading, which finds each value by its key.
template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Type", r.Type);
    io("Icon", r.Icon);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("Accuracy", r.Accuracy);
    io("Capacity", r.Capacity);
    io("BulletInventory", r.BulletInventory);
    io("Attack", r.Attack);
    io("BuffId", r.BuffId);
    io("ModelPath", r.ModelPath);
    io("UsableWeapon", r.UsableWeapon);
    io("Zoom", r.Zoom);
}

}  // namespace

REDOUBT_JSON_BINDING(WeaponWidgetInfo)

}  // namespace game
