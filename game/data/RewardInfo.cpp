/*
 * Pairs the eighteen JSON keys of RewardInfo with its members. One flat key set covers all reward
 * kinds, and a missing key keeps the member's default, so renaming a key string silently drops the
 * stored value.
 */
#include "game/data/RewardInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("Desc", r.Desc);
    io("Icon", r.Icon);
    io("BuyPrice", r.BuyPrice);
    io("Type", r.Type);
    io("BuffType", r.BuffType);
    io("BulletType", r.BulletType);
    io("Count", r.Count);
    io("GrowPercent", r.GrowPercent);
    io("WeaponId", r.WeaponId);
    io("Prob", r.Prob);
    io("Sum", r.Sum);
    io("EffectPath", r.EffectPath);
    io("NotInShop", r.NotInShop);
    io("NotInLevelUp", r.NotInLevelUp);
    io("Star", r.Star);
    io("WeaponWidgetId", r.WeaponWidgetId);
}

}  // namespace

REDOUBT_JSON_BINDING(RewardInfo)

}  // namespace game
