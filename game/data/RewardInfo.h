#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "game/data/DataEnums.h"

namespace game {

/// A reward: level-up and battle-shop offers, equipment buffs, map-unlock rewards.
class RewardInfo {
public:
    /// Reward id.
    int Id = 0;
    /// Display name (localised when shown).
    std::string Name;
    /// Description.
    std::string Desc;
    /// Icon sprite path.
    std::string Icon;
    /// Coin price in the random-event shop.
    int BuyPrice = 0;
    /// Reward kind.
    game::RewardType Type{};
    /// Effect kind of a Buff reward or of an equipment buff.
    game::BuffType BuffType{};
    /// Ammunition kind of an Ammo reward.
    game::BulletType BulletType{};
    /// Amount: flat buff value, bullets, health, armour, picks, drones.
    int Count = 0;
    /// Fractional value of a buff (0.1 = 10 %).
    float GrowPercent = 0.0f;
    /// Weapon id of a Weapon reward; for buff kinds the id they act on.
    int WeaponId = 0;
    /// Offer weight.
    float Prob = 0.0f;
    /// How often it may be chosen in one battle; 0 = no limit.
    int Sum = 0;
    /// Effect object shown on the player when applied.
    std::string EffectPath;
    /// Never offered by battle shops.
    bool NotInShop = false;
    /// Never offered at an in-battle level-up.
    bool NotInLevelUp = false;
    /// Star rank.
    int Star = 0;
    /// Attachment id of a map-unlock reward.
    int WeaponWidgetId = 0;
};

/// Reads a RewardInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, RewardInfo& r);
/// Writes a RewardInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const RewardInfo& r);

}  // namespace game
