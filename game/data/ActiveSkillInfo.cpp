/*
 * Maps an active skill to and from JSON through one field list, its usability conditions nested as
 * Condition records.
 */
#include "game/data/ActiveSkillInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("IconPath", r.IconPath);
    io("MaxEnergy", r.MaxEnergy);
    io("MaxCount", r.MaxCount);
    // Buffs are stored as ids, not as nested BuffData records.
    io("BuffIds", r.BuffIds);
    io("PassiveBuffId", r.PassiveBuffId);
    io("IsPassive", r.IsPassive);
    io("CanCancelSkill", r.CanCancelSkill);
    io("CanUseConditions", r.CanUseConditions);
}

}  // namespace

REDOUBT_JSON_BINDING(ActiveSkillInfo)

}  // namespace game
