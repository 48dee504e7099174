#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/data/AIConfig.h"
#include "game/data/DataEnums.h"
#include "game/data/EffectInfo.h"

namespace game {

/// One character template of the actor table, keyed by actor id.
class ActorInfo {
public:
    /// Actor id; the loader sets it from the table key.
    int Id = 0;
    /// Name.
    std::string Name;
    /// Name of the character's object template.
    std::string Prefab;
    /// Hit points.
    int HP = 0;
    /// Armour points.
    int Armor = 0;
    /// Attack.
    int Attack = 0;
    /// Attack factor.
    float AttackFactor = 0.0f;
    /// Critical-hit rate.
    float CritRate = 0.0f;
    /// Critical-hit power.
    float CritPower = 0.0f;
    /// Movement speed.
    float Speed = 0.0f;
    /// Roll speed.
    float RollSpeed = 0.0f;
    /// Scale of the forces applied to the ragdoll.
    float ForceScale = 1.0f;
    /// Elite enemy.
    bool IsElite = false;
    /// Boss.
    bool IsBoss = false;
    /// Helicopter.
    bool IsHelicopter = false;
    /// Movement speed when moved without animation.
    float SpeedWithoutAnim = 0.0f;
    /// Id of the weapon the character carries.
    int WeaponId = 0;
    /// Battle experience given for a kill.
    int Exp = 0;
    /// Seconds the mesh stays hidden after spawning.
    float SpawnDisableMeshTime = 0.0f;
    /// Effects played at spawn.
    std::vector<game::EffectInfo> SpawnEffects;
    /// Effects played at death.
    std::vector<game::EffectInfo> DeadEffects;
    /// Effect templates attached to the character.
    std::vector<std::string> AttachedEffectPaths;
    /// Spawn point group the character spawns at.
    std::string SpawnPointGroup = "21";
    /// Explodes on death.
    bool ExplodeOnDead = false;
    /// Spawn height above the spawn point.
    float FlightHeight = 0.0f;
    /// Spawns with the spawn point's rotation.
    bool UsePointAngle = true;
    /// Removed at death instead of left as a body.
    bool DestroyOnDead = false;
    /// Behaviour of the character; absent when the row has none.
    std::optional<game::AIConfig> AIConfig;
    /// Behaviour after it has been turned to the player's side.
    std::optional<game::AIConfig> ChangeGroupFriendAIConfig;
    /// Guard.
    bool IsGuard = false;
    /// Attendant of another character.
    bool IsAttendant = false;
    /// Spawned without sampling the navigation mesh.
    bool SpawnIgnoreNav = false;
    /// Does not react to the deaths of others.
    bool IgnoreOtherDead = false;
    /// Body kind.
    game::ActorType Type{};
    /// Can not be turned to the player's side.
    bool CantChangeGroup = false;
    /// Never chosen as a target.
    bool CantBeTarget = false;
    /// Fire rate that replaces the gun's own when above 0.
    float OverrideGunFireRate = 0.0f;
};

/// Reads a ActorInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, ActorInfo& r);
/// Writes a ActorInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const ActorInfo& r);

}  // namespace game
