#include "game/data/EquipGrowFactor.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Type", r.Type);
    io("Hp", r.Hp);
    io("Attack", r.Attack);
    io("CritPower", r.CritPower);
    io("Armor", r.Armor);
    io("DamageReduction", r.DamageReduction);
    io("ReloadSpeed", r.ReloadSpeed);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, EquipGrowFactor& r) {
    JsonReader in(j, "EquipGrowFactor");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const EquipGrowFactor& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
