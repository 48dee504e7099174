/*
 * Maps one actor row to and from JSON. Fields pairs each key with its member, and the binding
 * builds both directions on that list, so a member left out of it is neither loaded nor saved.
 */
#include "game/data/ActorInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    // The loader sets Id from the table key, so the key decides which id an actor has.
    io("Id", r.Id);
    io("Name", r.Name);
    io("Prefab", r.Prefab);
    io("HP", r.HP);
    io("Armor", r.Armor);
    io("Attack", r.Attack);
    io("AttackFactor", r.AttackFactor);
    io("CritRate", r.CritRate);
    io("CritPower", r.CritPower);
    io("Speed", r.Speed);
    io("RollSpeed", r.RollSpeed);
    // A row without this key keeps 1, not 0; likewise SpawnPointGroup keeps "21" and UsePointAngle
    // stays true.
    io("ForceScale", r.ForceScale);
    io("IsElite", r.IsElite);
    io("IsBoss", r.IsBoss);
    io("IsHelicopter", r.IsHelicopter);
    io("SpeedWithoutAnim", r.SpeedWithoutAnim);
    io("WeaponId", r.WeaponId);
    io("Exp", r.Exp);
    io("SpawnDisableMeshTime", r.SpawnDisableMeshTime);
    io("SpawnEffects", r.SpawnEffects);
    io("DeadEffects", r.DeadEffects);
    io("AttachedEffectPaths", r.AttachedEffectPaths);
    io("SpawnPointGroup", r.SpawnPointGroup);
    io("ExplodeOnDead", r.ExplodeOnDead);
    io("FlightHeight", r.FlightHeight);
    io("UsePointAngle", r.UsePointAngle);
    io("DestroyOnDead", r.DestroyOnDead);
    // Both behaviours are optional, so an absent one differs from one with empty graph lists.
    io("AIConfig", r.AIConfig);
    io("ChangeGroupFriendAIConfig", r.ChangeGroupFriendAIConfig);
    io("IsGuard", r.IsGuard);
    io("IsAttendant", r.IsAttendant);
    io("SpawnIgnoreNav", r.SpawnIgnoreNav);
    io("IgnoreOtherDead", r.IgnoreOtherDead);
    io("Type", r.Type);
    io("CantChangeGroup", r.CantChangeGroup);
    io("CantBeTarget", r.CantBeTarget);
    io("OverrideGunFireRate", r.OverrideGunFireRate);
}

}  // namespace

REDOUBT_JSON_BINDING(ActorInfo)

}  // namespace game
