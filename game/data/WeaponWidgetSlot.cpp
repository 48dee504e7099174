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

void from_json(const nlohmann::json& j, WeaponWidgetSlot& r) {
    JsonReader in(j, "WeaponWidgetSlot");
    Fields(in, r);
}

void to_json(nlohmann::json& j, const WeaponWidgetSlot& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
