#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

/// Bonuses from weapon attachments; a new empty record per player gun.
class WeaponWidgetInfluenceData {
public:
    /// Reserve-ammunition factor of the player's guns.
    float DefaultAmmoFactor = 0.0f;
    /// Added to reload speed.
    float ReloadSpeed = 0.0f;
    /// Part of the gun's attack factor.
    float AttackFactor = 0.0f;
    /// Chance that a player projectile slows a non-boss enemy it hits.
    float ProbabilitySpeedSlow = 0.0f;
};

/// Reads a WeaponWidgetInfluenceData by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, WeaponWidgetInfluenceData& r);
/// Writes a WeaponWidgetInfluenceData as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const WeaponWidgetInfluenceData& r);

}  // namespace game
