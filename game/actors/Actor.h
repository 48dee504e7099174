#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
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
class BaseGun;
class BodyPart;
class BulletFX;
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
class WeaponInfo;

/// Where an enemy was spawned from: set by the wave spawner after `Init`.
enum class SpawnOrigin : int {
    Undefined = 0,
    FromPreset = 1,
    FromEnemySpawnerReserve = 2,
};

/// The game layer of every battle character (the player, enemies, bosses, drones, summons), beside its
/// motor, health and loadout components on a pooled object. Each life runs: spawn ("OnSpawned": a new
/// unique id, the event subscriptions) - `Init` by the spawner (the record, effect points, material sets,
/// health, buffs, loadout links, tips, companion, AI graphs, attached effects) - frame and physics-step
/// updates - death through the motor (`OnDead` and `OnDead(isHeadKill, isAssassinate)`) - despawn
/// ("OnDespawned"). It holds the character's identity, group and side, the position and state queries, the
/// combat figures (attack, damage, madness and buff factors, shield, armour, the health and ammunition
/// changes of rewards), the looks (material sets, markers, body effects of buffs), the drops and the
/// change of side. It registers with `Actors` while enabled.
///
/// A pooled object starts every life with no lifetime, the template's side and no forced-target mark.
///
/// Template fields: "IsSupportMadness" (bool), "MadnessDampPerSeconds" (madness lost per second, >= 0),
/// "MadnessDamageRato" (madness per unit of damage over maximum health), "MadnessAttackPerUnit",
/// "MadnessSpeedPerUnit" (madness per step of the attack and animation-speed multipliers, > 0; 0 gives no
/// step), "ForceScale" (ragdoll force scale), "Side" (1 the player's side, 3 the enemies'), "IsAggressive",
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
    /// The guard or linked marker above the head.
    engine::Handle<engine::Node> ActorTypeTip;
    /// The warning marker above the head.
    engine::Handle<engine::Node> ActorWarningTip;
    /// The character's buffs; a new one at every `Init`.
    std::shared_ptr<game::ActorBuffManager> ActorBuffManager;
    /// Enemies must target this character.
    bool IsForceEnemyTarget = false;
    /// Armed while the player rests in cover; the battle world's armour-break reaction uses it.
    bool IsHurtTips = false;
    /// The death drops of this life have been made.
    bool isDropped = false;
    /// Game time the shield was last raised.
    float lastProtectedTime = 0.0f;
    glm::vec3 cachedExitPointPos{0.0f};
    std::function<void(bool, bool)> cachedExitPointCallback;
    /// This enemy has seen the world's found-player flag.
    bool hasFoundPlayer = false;
    bool isShowingWarning = false;
    /// Scene time the warning marker went up.
    float startShowWarningTime = 0.0f;
    /// Seconds the warning marker stays.
    float warningLifeTime = 0.0f;
    ComponentHandle<FlockEntity> flock;
    /// The attack fixed by the health and attack exchanges; 0 while none was made in this life.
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
    void OnDestroy() override;
    /// The frame update (nothing without a battle world or while it is suspended).
    void Update() override;
    /// The physics step: the madness decays (nothing without a battle world or while it is suspended).
    void FixedUpdate() override;

    /// Pool message: a new life begins.
    void OnSpawned();
    /// Pool message: the life ends.
    void OnDespawned();

    /// Sets the actor up for this life from its record; aiConfig (may be null) overrides the record's
    /// AI configuration.
    virtual void Init(std::shared_ptr<const ActorInfo> info, const AIConfig* aiConfig = nullptr);
    /// Damage from an attack record; does nothing.
    virtual void ApplyDamage(int damage, glm::vec3 point, glm::vec3 force, int attackerId, float temperature,
                             bool isExplosive, bool noVFX, bool isHeadKill);
    /// A projectile effect left the character's weapon; does nothing.
    virtual void OnLaunchBulletFx(BulletFX* bullet);

    // Listener operations called by the motor.
    void OnStandingHeight(float value) final;
    void OnCurrentHeight(float value) final;
    /// Registers with the cover (leaving the previous one first).
    void OnEnterCover(game::Cover* cover) final;
    void OnLeaveCover() final;
    /// The first stage of every death: tips, the OnDead buffs, the buffs of a non-player, default looks.
    void OnDead() final;
    void OnResurrect() final;
    /// Remembers a hostile character this one hit as the threat.
    void OnSuccessfulHit(const Hit& hit) final;

    // Messages of the area markers and the AI.
    void OnEnterGrass(GrassZone* zone);
    void OnLeaveGrass(GrassZone* zone);
    void OnEnterLight(LightZone* zone);
    void OnLeaveLight(LightZone* zone);
    void OnEnterDarkness(DarkZone* zone);
    void OnLeaveDarkness(DarkZone* zone);
    void OnAlerted();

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
    /// The sight range after the area markers the character is in (grass only while crouching).
    float GetViewDistance(float viewDistance, bool isAlerted) const;
    /// The effect point of that name; none when the character lacks it. A name that is not one of the
    /// eight effect points reads as none, with a warning.
    engine::Node* EffectPoint(std::string_view name) const;

    // Route operations of the player (battle world, tutorial, HUD, player input).
    void OnSwitchCover(int coverIdx, bool isNextZoneCover);
    /// Runs to the exit point; callback(true, false) on arrival within 0.5.
    void OnRunToExitPoint(glm::vec3 pos, std::function<void(bool, bool)> callback);
    void OnManualWeaponReload();
    void OnSwitchWeapon();
    /// The player input's fire cancel; for AI characters the motor's fire and grenade cancels.
    void CancelFire();
    void ToFaint();
    void ToGetUp();
    void ToAction();
    void PauseAI() {}
    void ResumeAI() {}
    void ChangeWeapon(int) {}
    void RefreshFireRate() {}
    void OnTakeDamage(const WeaponInfo&) {}

    // Lifetime.
    /// A limited lifetime of life seconds (nothing for 0 or less).
    void SetLife(float life);
    /// Kills the character at once (the motor's forced death), then removes both tips.
    void Die();
    void ForceDestroy() { Die(); }

    // Combat figures.
    /// The player's attack without a weapon (0 for any other character).
    float GetPlayerAttackWithoutWeapon() const;
    /// The damage of an enemy character's weapons.
    float GetEnemyDamage() const;
    /// The damage of a friendly character's weapons, from the player's attack (0 without a player).
    float GetFriendDamage() const;
    float MadnessAttackCDFactor() const;
    float AttackRateFactor() const;
    float AttackCDFactor() const;
    /// Maximum armour count + the record's armour, then as much armour added.
    void InitDefaultArmor(int count);
    /// Raises or drops the player's shield and refreshes the looks.
    void SetProtect(bool value);
    void UpdateHealthByGetSkill(int changeValue, float changePercent, bool changeMax);
    void UpdateArmorByGetSkill(int changeValue, float changePercent, bool changeMax);
    /// Health += lostValue (a negative price); a living character keeps at least 1.
    void LostHealthByEvent(int lostValue);
    /// Health += floor(health x changePercent) (a negative share); a living character keeps at least 1.
    void LostHealthByGetSkill(float changePercent);
    void GetExchangeHpAndAttack(int& attack, int& hp) const;
    /// The attack becomes the old health and the health the old attack (at least 1).
    void ExchangeHpAndAttack();
    /// Health and attack become their rounded mean (health at least 1).
    void AverageHpAndAttack();
    void AddAmmo(int count);
    /// Takes count from the reserve, the shortfall from the magazine.
    void SubAmmo(int count);
    /// Loaded plus reserve doubles, into the reserve.
    void DoubleAmmo();
    /// A new gun of the weapon and level in the slot (a `DisableCombine` weapon already there gets a full
    /// reserve more instead); null with a warning for a weapon the table lacks.
    BaseGun* AddOneWeapon(int weaponId, int replaceSlot, int level);
    void UpdateThrowMax();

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

    // Looks.
    /// The frozen, transparent or default set on every renderer, and the shield and invincibility glow
    /// (nothing while the motor is dead).
    void UpdateMat();
    void EnterTransparentMat();
    void ExitTransparentMat();
    void EnterInvincibleMat() { UpdateMat(); }
    void ExitInvincibleMat() { UpdateMat(); }
    void EnterFrozen() { UpdateMat(); }
    void ExitFrozen() { UpdateMat(); }
    void EnterHologramMat();
    void ExitHologramMat();
    /// Enables or disables every renderer below the object.
    void ShowMesh(bool show);
    void OnEnterBeBigHead();
    void OnExitBeBigHead();
    void OnEnterBeActorScale();
    void OnExitBeActorScale();

    // Markers.
    void DespawnActorTypeTip();
    void DespawnActorWarningTip();
    /// Both tips removed, then the warning marker for life seconds (life 0 or less keeps the last start
    /// and lifetime).
    void SpawnActorWarningTip(float life);
    /// "EventOnPlayerLevelUp": the level-up effect on the player.
    void ShowPlayerLevelUpEffect(bool isLevelUp);
    /// "EventOnActorDead": the alarm of the dead enemy's group mates that see it (all linked ones).
    void OnActorDead(Actor* deadActor);

    // Death and life.
    /// The second stage of a death by damage: drops, tips, summons, the boss and dead-actor events.
    void OnDead(bool isHeadKill, bool isAssassinate);
    /// The coin, equipment and material drops of this life (once).
    void DoDrop(bool isHeadKill, bool isAssassinate, BodyPart* part);
    /// Full health, the motor's relive; for the player its armour, HUD and guns; the OnRelive buffs.
    void Relive();
    /// Turns an enemy to the player's side.
    void ChangeGroup(bool forceEnemyTarget);
    /// Enemies must target this character.
    void SetForceEnemyTarget();
    /// The buff triggers of a hit taken.
    void OnBuffHit(std::span<const int> buffDatas, engine::Node* attacker, const Hit& hit);

    // The player's buff states (events of the same names).
    void OnEnterPlayerClairvoyance();
    void OnExitPlayerClairvoyance();
    void OnEnterPlayerBigHead();
    void OnExitPlayerBigHead();
    void OnEnterPlayerActorScale();
    void OnExitPlayerActorScale();
    void OnEnterPlayerActorChicken();
    void OnExitPlayerActorChicken();

private:
    static inline int _uniqueId = 1;

    void updateHeight();
    void buildMaterialSets();
    void setMaterialSet(const MaterialSet& set);
    void subscribe();
    void unsubscribe();
    void addGraphRunners(const AIConfig& config, bool startNow);
    void destroyGraphRunners();
    void updateShield();
    void updateNextAreaTarget();
    void spawnTypeTip();
    engine::Node* spawnTip(const char* path);
    void throwPickUp(engine::Node* pickUp);
    void clampLivingHealth();
    /// Every weapon slot's gun after a relive.
    void reliveGuns();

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
    /// The side the template gives; every life starts on it.
    int _templateSide = 0;
    bool _subscribed = false;
};

}  // namespace game
