/*
 * Ties the members of the battle buff record to JSON keys of the same names, through one field
 * list that serves both loading and saving.
 */
#include "game/data/EffectInfluenceData.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

// R is deduced, so a const record can pass through the same list as a mutable one. A member added
// to the class but left out here is not saved, and keeps its default after a load.
template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Attack", r.Attack);
    io("AttackFactor", r.AttackFactor);
    io("CritRate", r.CritRate);
    io("CritPower", r.CritPower);
    io("MoveSpeedFactor", r.MoveSpeedFactor);
    io("AttackSpeedFactor", r.AttackSpeedFactor);
    io("ReloadSpeedFactor", r.ReloadSpeedFactor);
    io("DamageFactor", r.DamageFactor);
    io("DefaultProtector", r.DefaultProtector);
    io("InstantReloading", r.InstantReloading);
    io("UnlimitedAmmo", r.UnlimitedAmmo);
    io("FirstBullet", r.FirstBullet);
    io("LastBullet", r.LastBullet);
    io("Protect", r.Protect);
    io("TimeIsCoin", r.TimeIsCoin);
    io("CoinRadar", r.CoinRadar);
    io("Wormhole", r.Wormhole);
    io("TrackAnother", r.TrackAnother);
    io("Boom", r.Boom);
    io("Split", r.Split);
    io("Through", r.Through);
    io("TimeSlow", r.TimeSlow);
    io("OneShotKill", r.OneShotKill);
    io("Overdraft", r.Overdraft);
    io("LifeSiphon", r.LifeSiphon);
    io("DamageReductionPercent", r.DamageReductionPercent);
    io("ThroughShield", r.ThroughShield);
    io("ImmuneDead", r.ImmuneDead);
    io("AimSpeed", r.AimSpeed);
    io("DroneDoubleAttack", r.DroneDoubleAttack);
    // A value of 0.25 gives a cool-down factor of 0.75; the default 0 gives 1, no change.
    io("DroneReduceCD", r.DroneReduceCD);
}

}  // namespace

REDOUBT_JSON_BINDING(EffectInfluenceData)

}  // namespace game
