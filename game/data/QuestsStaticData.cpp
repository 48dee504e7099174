/*
 * Maps a quest definition to fourteen JSON keys, from its texts and activation rule to its
 * completion target. Rewards nests a list of QuestRewardInfo objects, whose own keys are listed
 * with that class.
 */
#include "game/data/QuestsStaticData.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("DescTip", r.DescTip);
    io("DescTipColor", r.DescTipColor);
    io("Desc", r.Desc);
    io("AcceptType", r.AcceptType);
    io("CompleteType", r.CompleteType);
    io("CompleteCount", r.CompleteCount);
    io("CompleteParam1", r.CompleteParam1);
    io("CompleteParam2", r.CompleteParam2);
    io("CompleteParams", r.CompleteParams);
    io("OpenOtherIds", r.OpenOtherIds);
    io("Rewards", r.Rewards);
    io("ActiveSceneId", r.ActiveSceneId);
    io("ActiveCount", r.ActiveCount);
}

}  // namespace

REDOUBT_JSON_BINDING(QuestsStaticData)

}  // namespace game
