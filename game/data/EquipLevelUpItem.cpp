#include "game/data/EquipLevelUpItem.h"

#include "game/data/JsonRead.h"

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

void from_json(const nlohmann::ordered_json& j, EquipLevelUpItem& r) {
    JsonReader in(j, "EquipLevelUpItem");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const EquipLevelUpItem& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
