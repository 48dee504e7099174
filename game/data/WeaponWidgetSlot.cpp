#include "game/data/WeaponWidgetSlot.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Type", r.Type);
    io("Locked", r.Locked);
    io("DefaultWidgetId", r.DefaultWidgetId);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, WeaponWidgetSlot& r) {
    JsonReader in(j, "WeaponWidgetSlot");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const WeaponWidgetSlot& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
