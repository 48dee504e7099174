/*
 * Names the four JSON keys of a material record once, for the binding that reads and writes it.
 */
#include "game/data/EquipLevelUpItem.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("Icon", r.Icon);
}

}  // namespace

REDOUBT_JSON_BINDING(EquipLevelUpItem)

}  // namespace game
