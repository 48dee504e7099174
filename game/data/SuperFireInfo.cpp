#include "game/data/SuperFireInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Path", r.Path);
    io("WeaponId", r.WeaponId);
    io("AttackCount", r.AttackCount);
    io("SoundPath", r.SoundPath);
    io("Type", r.Type);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, SuperFireInfo& r) {
    JsonReader in(j, "SuperFireInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const SuperFireInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
