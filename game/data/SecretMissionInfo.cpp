#include "game/data/SecretMissionInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("Time", r.Time);
    io("CanDouble", r.CanDouble);
    io("NoShowInLib", r.NoShowInLib);
    io("Reward", r.Reward);
    io("UnlockInfos", r.UnlockInfos);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, SecretMissionInfo& r) {
    JsonReader in(j, "SecretMissionInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const SecretMissionInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
