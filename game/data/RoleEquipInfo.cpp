/*
 * Pairs the seventeen JSON keys of one equipment row with its members. Id repeats across the
 * quality rows, so Id and Quality together identify a row; BuffId holds a list of ids despite its
 * singular name.
 */
#include "game/data/RoleEquipInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Type", r.Type);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("IconPath", r.IconPath);
    io("Quality", r.Quality);
    io("Hp", r.Hp);
    io("Attack", r.Attack);
    io("CritPower", r.CritPower);
    io("Armor", r.Armor);
    io("DamageReduction", r.DamageReduction);
    io("ReloadSpeed", r.ReloadSpeed);
    io("BuffId", r.BuffId);
    io("ModelPath", r.ModelPath);
    io("ModelPoint", r.ModelPoint);
    io("LevelUpCostId", r.LevelUpCostId);
    io("MaxLv", r.MaxLv);
}

}  // namespace

REDOUBT_JSON_BINDING(RoleEquipInfo)

}  // namespace game
