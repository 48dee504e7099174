#include "game/data/ScopeInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Fov", r.Fov);
    io("AimOffset", r.AimOffset);
    io("Mode", r.Mode);
    io("ShakeForce", r.ShakeForce);
    io("LockSpeed", r.LockSpeed);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, ScopeInfo& r) {
    JsonReader in(j, "ScopeInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const ScopeInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
