#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

/// Bonuses and switches from the buff rewards taken during a battle. Replaced by a new record, never reset.
class EffectInfluenceData {
public:
    /// Flat attack added to the player's gun damage and attack without weapon.
    int Attack = 0;
    /// Part of the multiplier of the character part of the player's gun damage.
    float AttackFactor = 0.0f;
    /// Critical rate (not used).
    float CritRate = 0.0f;
    /// Critical power (not used).
    float CritPower = 0.0f;
    /// Movement speed factor (not used).
    float MoveSpeedFactor = 0.0f;
    /// Attack speed factor (not used).
    float AttackSpeedFactor = 0.0f;
    /// Added to the reload animation speed of the player's guns.
    float ReloadSpeedFactor = 0.0f;
    /// Added to the damage factor of hits dealt by the player's side.
    float DamageFactor = 0.0f;
    /// Default protector (not used).
    int DefaultProtector = 0;
    /// A reload loads at once and costs health.
    bool InstantReloading = false;
    /// The player's guns get the unlimited reserve.
    bool UnlimitedAmmo = false;
    /// A shot from a full magazine deals extra damage.
    bool FirstBullet = false;
    /// A shot with one bullet left deals extra damage.
    bool LastBullet = false;
    /// The protection state comes back at intervals.
    bool Protect = false;
    /// Wave coins grow with a fast clear.
    bool TimeIsCoin = false;
    /// Wave coins are multiplied by the coin-radar factor.
    bool CoinRadar = false;
    /// A kill by the player spawns the wormhole effect.
    bool Wormhole = false;
    /// The player's projectiles seek another target after a hit.
    bool TrackAnother = false;
    /// A kill by the player may explode.
    bool Boom = false;
    /// The player's projectiles split on hit.
    bool Split = false;
    /// The player's projectiles pass through targets.
    bool Through = false;
    /// Enemies wait longer before firing.
    bool TimeSlow = false;
    /// A hit on a non-boss may kill outright.
    bool OneShotKill = false;
    /// The player's shots gain damage with lost health.
    bool Overdraft = false;
    /// Each kill by the player heals.
    bool LifeSiphon = false;
    /// Damage taken by the player is multiplied by max(0, 1 - this).
    float DamageReductionPercent = 0.0f;
    /// The player's projectiles pass shields.
    bool ThroughShield = false;
    /// A hit that would kill the player leaves health 1.
    bool ImmuneDead = false;
    /// Added to the player's "AimSpeed" animation parameter.
    float AimSpeed = 0.0f;
    /// The player's drones attack at twice the rate.
    bool DroneDoubleAttack = false;
    /// The drones' attack cool-down factor is 1 - this.
    float DroneReduceCD = 0.0f;
};

/// Reads a EffectInfluenceData by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, EffectInfluenceData& r);
/// Writes a EffectInfluenceData as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const EffectInfluenceData& r);

}  // namespace game
