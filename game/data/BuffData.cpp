/*
 * Maps a buff definition to and from JSON. Buffs refer to one another by id, so a chain of buffs
 * is stored as separate records.
 */
#include "game/data/BuffData.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("DisplayName", r.DisplayName);
    io("DisplayDesc", r.DisplayDesc);
    io("TriggerEvents", r.TriggerEvents);
    io("AffectType", r.AffectType);
    io("AffectValue", r.AffectValue);
    // Defaults to 1 like Prob, so a record that omits both has full effect and fires on every
    // trigger.
    io("AffectPercent", r.AffectPercent);
    io("ReferenceType", r.ReferenceType);
    io("Interval", r.Interval);
    io("Duration", r.Duration);
    io("Prob", r.Prob);
    io("EffectPaths", r.EffectPaths);
    io("ExitEffectPaths", r.ExitEffectPaths);
    // Ids rather than nested buffs, so each must exist as a record of its own.
    io("AdditionalBuffIds", r.AdditionalBuffIds);
    io("ExitEvents", r.ExitEvents);
    io("SummonType", r.SummonType);
    io("SummonPropPath", r.SummonPropPath);
    io("CyclePassiveBuff", r.CyclePassiveBuff);
    io("DespawnSlaveOnExitSummonBuff", r.DespawnSlaveOnExitSummonBuff);
    io("RecoverCancelSkillOnExit", r.RecoverCancelSkillOnExit);
    io("DontChangeTarget", r.DontChangeTarget);
}

}  // namespace

REDOUBT_JSON_BINDING(BuffData)

}  // namespace game
