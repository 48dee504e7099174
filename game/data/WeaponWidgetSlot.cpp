/*
 * Binds an attachment slot to JSON; weapon rows hold these records in their SlotInfos list.
 */
#include "game/data/WeaponWidgetSlot.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Type", r.Type);
    io("Locked", r.Locked);
    io("DefaultWidgetId", r.DefaultWidgetId);
}

}  // namespace

REDOUBT_JSON_BINDING(WeaponWidgetSlot)

}  // namespace game
