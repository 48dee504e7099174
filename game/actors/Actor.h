#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Collider;
class Material;
class Node;
class RigidBody;
}  // namespace engine

namespace game {

class ActorBuffManager;
class ActorInfo;
class AIConfig;
class AIMovement;
class BaseBrain;
class BodyPart;
class CharacterActiveSkill;
class CharacterGrenade;
class CharacterHealth;
class CharacterInventory;
class CharacterMotor;
class Cover;
class DarkZone;
class EquipLevelUpItem;
class FlockEntity;
class GrassZone;
class LightZone;
class RoleEquipInfo;
class ThirdPersonInput;

/// Where an enemy was spawned from: set by the wave spawner after `Init`.
enum class SpawnOrigin : int {
    Undefined = 0,
    FromPreset = 1,
    FromEnemySpawnerReserve = 2,
};

/// The game layer of every battle character (the player, enemies, bosses, drones, summons), beside its
/// motor, health and loadout components on a pooled object. It holds the character's identity and group,
/// its record, its effect points and material sets, its loadout links and the position and state queries
/// that the motor, guns, AI and HUD read; it registers with `Actors` while enabled.
///
/// Known limits: the maximum health, HUD events, AI graphs, tips, companion, buff triggers and attached
/// effects of `Init`, the frame and physics-step updates, cover registration with the cover, zones and
/// the view distance, the route, lifetime and death operations, the combat figures and the visuals come
/// with the actor's life-cycle work.
///
/// Template fields: "IsSupportMadness" (bool), "MadnessDampPerSeconds" (madness lost per second, >= 0),
/// "MadnessDamageRato" (madness per unit of damage over maximum health), "MadnessAttackPerUnit",
/// "MadnessSpeedPerUnit" (madness per step of the attack and animation-speed multipliers, > 0),
/// "ForceScale" (ragdoll force scale), "Side" (1 the player's side, 3 the enemies'), "IsAggressive",
/// "IsIgnoreAvoid", "IsOnlyAvoidSameKind" (avoidance flags).
class Actor : public engine::ComponentOf<Actor>,
              public ICharacterHeightListener,
              public ICharacterCoverListener,
              public ICharacterHealthListener,
              public ICharacterSuccessfulHitListener {
public:
    /// The effect points looked up below the character by `Init`.
    static constexpr const char* EffectPointNames[8] = {"ef_00",    "ef_01",     "ef_02",     "Weapon_R",
                                                        "Weapon_L", "Grenade_R", "Grenade_L", "fire_00"};

    /// Id of this life, from the static counter at every spawn.
    int UniqueId = 0;
    /// Group id (0 the player and its friends, 2 enemies); set by the spawner before `Init`.
    int GroupId = 0;
    bool IsGetUp = false;
    bool IsFaint = false;
    /// The character has the madness (anger) mechanic.
    bool IsSupportMadness = false;
    float MadnessFraction = 0.0f;
    float MadnessDampPerSeconds = 0.03f;
    float MadnessDamageRato = 3.0f;
    float MadnessAttackPerUnit = 0.25f;
    float MadnessSpeedPerUnit = 0.5f;
    /// The player input; none on AI characters.
    ComponentHandle<ThirdPersonInput> Input;
    /// Layer mask read by the character's effect objects.
    int TargetLayerMasks = 0;
    /// Objects read by the character's effect objects when they are destroyed.
    std::vector<engine::Handle<engine::Node>> Childs;
    std::vector<ComponentHandle<BodyPart>> BodyParts;
    ComponentHandle<BodyPart> LastHitBodyPart;
    /// Height used by box-shaped target queries.
    float BodyHeight = 0.0f;
    /// Ragdoll force scale.
    float ForceScale = 1.0f;
    /// The summoner of a summoned friend.
    ComponentHandle<Actor> Master;
    /// Summons that die with this character.
    std::vector<ComponentHandle<Actor>> SlaveActors;
    /// Side id: actors of different sides are hostile.
    int Side = 0;
    bool IsAggressive = true;
    bool IsIgnoreAvoid = false;
    bool IsOnlyAvoidSameKind = false;
    /// The record given to `Init`.
    std::shared_ptr<const ActorInfo> Info;
    /// Equipment piece and material item dropped at death; cleared by `Init`.
    std::shared_ptr<const RoleEquipInfo> DropEquipInfo;
    std::shared_ptr<const EquipLevelUpItem> DropItemInfo;
    /// Effect points by name, filled by `Init` (a name with no node maps to none).
    std::map<std::string, engine::Handle<engine::Node>, std::less<>> EPDic;
    /// The node "Fire_Base", else the character's own node.
    engine::Handle<engine::Node> FireBase;
    /// Index of the player's cover in the zone's cover list.
    int CurrentCoverIndex = 0;
    bool IsMoveToNextCover = false;
    ComponentHandle<AIMovement> Movement;
    ComponentHandle<CharacterInventory> Inventory;
    ComponentHandle<CharacterGrenade> GrenadeController;
    ComponentHandle<CharacterActiveSkill> ActiveSkillController;
    /// The player's shield is up.
    bool Protected = false;
    bool IsRunElevator = false;
    bool IsRunToExitPoint = false;
    /// Speed added to the animation-driven speed.
    float CurrentSpeedWithoutAnim = 0.0f;
    /// The character the player aims at.
    ComponentHandle<Actor> CurrentAimActor;
    /// Every renderer below the object, collected by `Init`.
    std::vector<engine::Handle<engine::Renderer>> Renderers;
    bool IsTransparent = false;
    bool IsBlind = false;
    /// The four material sets, one entry per renderer in `Renderers`.
    using MaterialSet = std::vector<std::vector<std::shared_ptr<engine::Material>>>;
    MaterialSet defaultMaterials, transparentMaterials, frozenMaterials, hologramMaterials;
    game::SpawnOrigin SpawnOrigin = game::SpawnOrigin::Undefined;
    /// Linked enemy: its death alarms the others at once.
    bool IsRelevanced = false;
    int SpawnPresetPointId = 0;
    engine::Handle<engine::Node> ActorTypeTip;
    engine::Handle<engine::Node> ActorWarningTip;
    /// The character's buffs; a new one at every `Init`.
    std::shared_ptr<game::ActorBuffManager> ActorBuffManager;
    bool IsForceEnemyTarget = false;
    bool IsHurtTips = false;
    bool isDropped = false;
    float lastProtectedTime = 0.0f;
    glm::vec3 cachedExitPointPos{0.0f};
    std::function<void(bool, bool)> cachedExitPointCallback;
    bool hasFoundPlayer = false;
    bool isShowingWarning = false;
    float startShowWarningTime = 0.0f;
    /// Seconds the warning marker stays.
    float warningLifeTime = 0.0f;
    ComponentHandle<FlockEntity> flock;
    int ChangedAttackByHealth = 0;
    bool hasLife = false;
    float lifeTimer = 0.0f;

    Actor();

    /// The next unique id to hand out (1 when the program starts, never reset).
    static int NextUniqueId() { return _uniqueId; }

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Pool message: a new life begins.
    void OnSpawned();
    /// Pool message: the life ends.
    void OnDespawned();

    /// Sets the actor up for this life from its record; aiConfig (may be null) overrides the record's
    /// AI configuration.
    virtual void Init(std::shared_ptr<const ActorInfo> info, const AIConfig* aiConfig = nullptr);
    /// Damage from an attack record; does nothing here.
    virtual void ApplyDamage(int damage, glm::vec3 point, glm::vec3 force, int attackerId, float temperature,
                             bool isExplosive, bool noVFX, bool isHeadKill);

    /// Stops the character's fire: the player's input, or the motor's fire and grenade wishes (comes with
    /// the actor's life-cycle work; nothing until then).
    void CancelFire() {}

    // Listener operations called by the motor.
    void OnStandingHeight(float value) final;
    void OnCurrentHeight(float value) final;
    void OnEnterCover(game::Cover* cover) final;
    void OnLeaveCover() final;
    void OnDead() final;
    void OnResurrect() final;
    void OnSuccessfulHit(const Hit& hit) final;

    // Queries.
    /// The motor's `IsAlive`.
    bool IsAlive() const;
    bool IsAliving() const { return IsAlive(); }
    /// This life is the battle world's current player (false without one).
    bool IsPlayer() const;
    /// In the player's group (the player and every friend).
    bool IsFriend() const;
    /// A motor exists and its equipped weapon has a gun.
    bool IsArmed() const;
    game::Cover* Cover() const;
    engine::Collider* Collider() const;
    engine::RigidBody* Body() const;
    CharacterMotor* Motor() const;
    game::CharacterHealth* CharacterHealth() const;
    bool IsAlerted() const { return _isAlerted; }
    /// The character's position.
    glm::vec3 FeetPosition() const;
    /// The rigid body's world centre of mass.
    glm::vec3 BodyPosition() const;
    /// The character's forward direction.
    glm::vec3 Orientation() const;
    /// The motor's aim direction; the forward direction without a motor.
    glm::vec3 HeadDirection() const;
    glm::vec3 TopPosition() const;
    glm::vec3 RelativeTopPosition() const;
    /// As TopPosition with the standing height once one was reported.
    glm::vec3 StandingTopPosition() const;
    glm::vec3 RelativeStandingTopPosition() const;
    float BodyRadius() const;
    /// Health over maximum health; 1 without a health component.
    float HealthFraction() const;
    /// The health component's values; 1000000000 without one.
    float Health() const;
    float MaxHealth() const;
    /// The brain's threat when there is a brain, else the last hostile character this one hit.
    Actor* Threat() const;
    /// Game seconds since that hit.
    float ThreatSeconds() const;
    /// Current height: twice the vertical half-size of the collider's bounds.
    float Height() const { return _height; }

    // Buff-factor queries: the buff manager's answers, or these defaults before the first Init.
    bool IsFear() const;
    bool IsBeChicken() const;
    bool IsFrozen() const;
    bool IsLoseControl() const;
    bool IsInvincible() const;
    /// Afraid, out of control, blind or turned into a chicken.
    bool IsCantFindTarget() const;
    float ReloadSpeed() const;
    float SlaveLifeFactor() const;
    float GetHeadKillAttackFactor() const;
    float GetWeaponAttackFactor() const;
    float GetMagazineSizeFactor() const;
    bool HasReliveBuff() const;
    bool IsClairvoyance() const;
    bool IsBigHead() const;
    float ActorScaleFactor() const;
    bool IsPlayerChicken() const;
    float CoinFactor() const;
    /// Needs a buff manager: 1 without one.
    float GetBuffProbFactor() const;
    int GetAdditionalThrowMax() const;
    /// 0 before the first Init.
    float GetSlowDown() const;
    /// The larger of the normal and the special additional buff duration.
    float GetAdditionBuffDuration() const;
    float GetDamageOverflowFactor() const;
    float GetActorAttackFactor() const;
    bool IsOneHitKillTriggerOther() const;
    float GetExplosionDamageReduction() const;

private:
    static inline int _uniqueId = 1;

    void updateHeight();
    void buildMaterialSets();

    ComponentHandle<game::Cover> _cover;
    bool _hasStandingHeight = false;
    float _standingHeight = 0.0f;
    float _height = 0.0f;
    engine::Handle<engine::Component> _collider;
    ComponentHandle<CharacterMotor> _motor;
    ComponentHandle<game::CharacterHealth> _health;
    engine::Handle<engine::Component> _body;
    ComponentHandle<BaseBrain> _brain;
    ComponentHandle<Actor> _possibleThreat;
    float _possibleThreatTime = 0.0f;
    std::vector<ComponentHandle<DarkZone>> _darkZones;
    std::vector<ComponentHandle<LightZone>> _lightZones;
    std::vector<ComponentHandle<GrassZone>> _grassZones;
    bool _isAlerted = false;
};

}  // namespace game
