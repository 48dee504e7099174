#include "game/data/WeaponWidgetInfluenceData.h"

#include "game/data/JsonRead.h"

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

void from_json(const nlohmann::ordered_json& j, WeaponWidgetInfluenceData& r) {
    JsonReader in(j, "WeaponWidgetInfluenceData");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const WeaponWidgetInfluenceData& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
