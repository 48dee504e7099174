/*
 * Maps a talent record to and from a JSON object through one list of key and member pairs, which
 * the closing macro ties to the from_json and to_json functions of the header.
 */
#include "game/data/TalentInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

// One template serves both directions, so a member added here is read and written alike. Each key
// must match the property name in the data exactly, because a key that is not found leaves the
// member at its default.
template <class Io, class R>
void Fields(Io& io, R& r) {
    io("TalentType", r.TalentType);
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("Icon", r.Icon);
    io("BuffType", r.BuffType);
    io("Count", r.Count);
    io("GrowPercent", r.GrowPercent);
    io("MaxLevel", r.MaxLevel);
    io("UnLockLevel", r.UnLockLevel);
    io("Hp", r.Hp);
    io("Attack", r.Attack);
    io("BulletInventory", r.BulletInventory);
    io("ThrowPropLimit", r.ThrowPropLimit);
    io("CritDamage", r.CritDamage);
    io("DamageReduce", r.DamageReduce);
    io("WeaponStability", r.WeaponStability);
    io("TypeAttack", r.TypeAttack);
    io("TypeCritDamage", r.TypeCritDamage);
    io("TypeMagazineSize", r.TypeMagazineSize);
    io("TypeBulletInventory", r.TypeBulletInventory);
    io("DefaultPrice", r.DefaultPrice);
    io("TotalTime", r.TotalTime);
    io("UseMultiplyFormula", r.UseMultiplyFormula);
    io("NoShowInLib", r.NoShowInLib);
    io("locateDesc", r.locateDesc);
}

}  // namespace

REDOUBT_JSON_BINDING(TalentInfo)

}  // namespace game
