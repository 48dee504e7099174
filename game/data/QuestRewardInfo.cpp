#include "game/data/QuestRewardInfo.h"

#include "game/data/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Type", r.Type);
    io("Id", r.Id);
    io("Quality", r.Quality);
    io("Count", r.Count);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, QuestRewardInfo& r) {
    JsonReader in(j, "QuestRewardInfo");
    Fields(in, r);
}

void to_json(nlohmann::ordered_json& j, const QuestRewardInfo& r) {
    JsonWriter out(j);
    Fields(out, r);
}

}  // namespace game
