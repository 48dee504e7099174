#include "game/data/BigMapUnlockReward.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Skills", r.Skills);
    io("WeaponWidgets", r.WeaponWidgets);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, BigMapUnlockReward& r) {
    JsonReader in(j, "BigMapUnlockReward");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const BigMapUnlockReward& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
