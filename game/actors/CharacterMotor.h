#pragma once

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphOwner.h"
#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterEvent.h"
#include "game/actors/CharacterMotorTypes.h"
#include "game/actors/ComponentHandle.h"
#include "game/actors/CoverAimState.h"
#include "game/actors/CoverSearch.h"
#include "game/actors/CoverState.h"
#include "game/actors/WeaponDescription.h"

namespace engine {
class CapsuleCollider;
class Collider;
class RigidBody;
}  // namespace engine

namespace game {

class Actor;
class BaseGun;
class BaseMelee;
class BodyPart;
class CharacterCamera;
class Cover;
class Grenade;
class RagdollController;
struct Hit;
class ICharacterPhysicsListener;
class ICharacterWeaponChangeListener;
class ICharacterZoomListener;
class ICharacterGunListener;
class ICharacterSuccessfulHitListener;
class ICharacterToolListener;
class ICharacterWalkListener;
class ICharacterHeightListener;
class ICharacterCoverListener;
class ICharacterHealthListener;
class ICharacterActionListener;

/// The motor of one battle character: it moves, turns, crouches, takes cover, aims, fires and throws
/// for the player, enemy soldiers, zombies, bosses, drones and summons. It reads no controller itself:
/// its drivers (the player input, the AI's tasks, the animation-state callbacks and a few game services)
/// call one-frame wishes every frame, and the late update consumes them and clears most of them, so a
/// driver that stops asking stops the behaviour a frame later. A movement command is held for its
/// minimum duration; the body and aim targets stay until changed.
///
/// Characters are moved by root motion: the animation moves the body, and the motor steers, scales and
/// constrains that motion along the ground (slopes past the climb cap slow it, slopes past `MaxSlope`
/// stop it), probes the ground, starts falls and landings, rolls, and reports footsteps from the feet.
///
/// Components and listeners are found once at creation; nothing is searched in a frame, and a steady
/// frame allocates nothing. A template lacking the capsule, the rigid body or the animator is reported in
/// one error line naming the template and the component, and that character does nothing while the
/// others run. Animator parameters the motor sets are resolved once per controller; one the controller
/// lacks is reported once per controller and name and then skipped. No non-finite position or velocity
/// reaches the body or the node.
///
/// Weapons: the wanted `Weapon` is taken in hand through the "Gun" layer's equip and unequip states, whose
/// callbacks (`InputGrabWeapon`, `InputFinishEquip`, `InputUnequip`) move the equip state on; every frame
/// the guns held learn whether they may fire; a fire wish fires at most once (drivers repeat it to hold
/// fire); reloads run by the reload states' callbacks (magazine, bullet by bullet, pump); a grenade is
/// taken out, thrown once the body faces the throw, and released by the throw state's event. The hand
/// grenades are made anew for each take and throw; the ones they replace are removed and the capsule
/// ignores the new ones.
///
/// Cover: each cover update searches the covers beside the character (`CoverSearch`), takes the closest
/// it fits behind when cover is wished, keeps it while it still fits and follows neighbouring covers
/// (`CoverState`). In cover the character sticks to the cover's rear line, slides along it, faces along
/// it (low cover) or stands with its back to it (tall cover), steps out at an open corner to aim (the
/// cover offsets, played by the base-layer state "MoveCoverOffset" that the trigger "CornerAim" starts)
/// and aims over low cover (the cover plane). Walking back out of the cover's front field leaves it; the
/// player never walks out of the cover the battle world assigns it.
///
/// Melee: a fire wish with a melee weapon in hand (and no gun) asks the weapon for a strike (`Request`);
/// a granted strike runs on the motor's clock, as no controller has a strike state to time it by: `Begin`
/// at once (the trigger "Hit" fires), the hit window (`BeginScan`) from 30 % of `MeleeStrikeSeconds`, the
/// key moment (`Moment`) at 50 %, the window closed (`EndScan`) at 70 %, and `End` at its end. A hit
/// reaction, death, disabling the motor or the weapon leaving the hand cuts it short (the window closes
/// and the strike ends at once). The weapon's own cooldown, counted from `Begin`, spaces the strikes.
///
/// Known limits: climbing and vaulting keep only their capsule, refusal and animation rules (no driver of
/// the game asks for them); tools keep only the fire fallback (no game template holds one); the kill
/// bookkeeping of a death and the hit reception come with the actor's life-cycle work.
///
/// Template fields (component "CharacterMotor"; a missing key keeps the default, a wrong-typed one keeps
/// it with a warning naming the field):
///   Speed (1, animation speed multiplier, >= 0), MoveMultiplier (1), MoveStairFactor (0.2, upward push
///   while walking), AimSpeed (1), CanRun (true), CanSprint (true), GroundThreshold (0.3, ground probe
///   reach), FallThreshold (2, ground a fall looks for), ObstacleDistance (0.05), Gravity (10),
///   RecoilRecovery (17), IsFiringFromCamera (true), ZoomErrorMultiplier (0.75), CrouchHeight (1.5),
///   AccelerationDamp (1), DeccelerationDamp (3), MaxSlope (60 degrees; at or below the climb cap of 26
///   any slope past the cap stops the character), DamageMultiplier (1), IsEquipped (true),
///   IsDualWielding (false), Weapon, SecondaryWeapon (weapon descriptions), useSphereDetectSlope (true),
///   IsCustomController (false), IsIgnoreBodyRotation (false), IsAvoiding (false), IsInvisible (false),
///   PhysicalMaterial (0 Normal, 1 Metal), and the groups CoverSettings, AimSettings, TurnSettings,
///   HitResponseSettings, JumpSettings, RollSettings, ClimbSettings, VaultSettings, Grenade,
///   ShoulderSettings and IK (objects whose keys are the record's field names).
///
/// Animator state behaviours the controllers may name (registered by `RegisterStateBehaviours`):
///   "CharacterRoll"        on exit of the roll state: `InputEndRoll`.
///   "CharacterHitReaction" on enter: `InputGetHit`; on exit: `CancelGetHit(0.3, false)`.
///   "CharacterJump"        on exit of the jump state: `InputEndJump`.
///   "CharacterResurrect"   on exit of the resurrection state: `Resurrect`.
///   "CharacterProcessEnd"  on exit of a scripted process state: `InputProcessEnd`.
///   "CharacterTeleportEnd" on exit of a teleport arrival state: `InputEndTeleport`.
///   "CharacterWeaponEquip" on exit of an equip state: `InputGrabWeapon` (when the state's own event
///                          "InputGrabWeapon" did not come yet), then `InputFinishEquip`.
///   "CharacterWeaponUnequip" on exit of an unequip state: `InputUnequip`.
///   "ReloadAnimation"      a reload state, setting "Type" (0 magazine, 1 bullet, 2 pump) and "End" (the
///                          normalised time the load ends at, in (0, 1]; another value is reported naming
///                          the controller and the state, and 1 is used): keeps the motor's reload times,
///                          ends the load at End and cancels it when left before (see the loading cycle).
///   "CharacterCoverOffset" the cover offset move: each pass `InputMidCoverOffset` with the phase (1 out,
///                          3 back, from "CoverOffsetDirection") and the normalised time; leaving the
///                          state ends the move. Setting "IgnoreWhilePaused" (true).
/// Each finds its motor through the animator-to-motor map (`CharacterMotor::Get`). Animation events the
/// motor takes: "InputGrabWeapon", "InputFinishEquip", "InputUnequip", "InputThrow" (the grenade's release),
/// "OnEject", "OnRechamber" (passed on to the gun in hand).
class CharacterMotor : public engine::ComponentOf<CharacterMotor>,
                       public engine::AnimatorIKReceiver,
                       public engine::AnimatorMoveReceiver {
public:
    CharacterMotor();
    CharacterMotor(const CharacterMotor& other);
    ~CharacterMotor() override;

    /// Registers the component type "CharacterMotor" and the state behaviours above.
    static void RegisterComponentType();
    /// Registers the animator state behaviours the controllers name (also done by RegisterComponentType).
    static void RegisterStateBehaviours();

    /// Reads the template fields listed above.
    void Load(const nlohmann::json& fields);

    // --- statics -------------------------------------------------------------------------------------

    /// The motor playing on an animator (filled on spawn, removed on despawn); null for none.
    static CharacterMotor* Get(const engine::Animator* animator);
    /// Shared by every motor: the fire animation's delay, written by its callbacks.
    static inline float FireDelayTime = 0.0f;
    /// Slopes below this many degrees count as level for the standing rule.
    static inline float MinSlope = 0.1f;
    /// The grenade path buffer shared by every throw.
    static constexpr int GrenadePathCapacity = 128;
    static std::array<glm::vec3, GrenadePathCapacity> GrenadePathBuffer;
    /// This motor's reload animation: the normalised time of the reload state playing and the time at
    /// which it ends (the HUD's reload ring reads the player's). Each motor keeps its own, so an enemy's
    /// reload never moves the player's ring.
    float GetReloadTime() const { return _reloadTime; }
    float GetReloadEndTime() const { return _reloadEndTime; }
    /// Written by the reload animation states.
    void SetReloadTime(float time);
    void SetReloadEndTime(float end);

    // --- tuning fields (template) --------------------------------------------------------------------

    float Speed = 1.0f;
    float MoveMultiplier = 1.0f;
    float MoveStairFactor = 0.2f;
    float AimSpeed = 1.0f;
    bool CanRun = true;
    bool CanSprint = true;
    float GroundThreshold = 0.3f;
    float FallThreshold = 2.0f;
    float ObstacleDistance = 0.05f;
    float Gravity = 10.0f;
    float RecoilRecovery = 17.0f;
    bool IsFiringFromCamera = true;
    float ZoomErrorMultiplier = 0.75f;
    float CrouchHeight = 1.5f;
    float AccelerationDamp = 1.0f;
    float DeccelerationDamp = 3.0f;
    float MaxSlope = 60.0f;
    float DamageMultiplier = 1.0f;
    bool IsEquipped = true;
    bool IsDualWielding = false;
    WeaponDescription Weapon;
    WeaponDescription SecondaryWeapon;
    bool useSphereDetectSlope = true;
    bool IsCustomController = false;
    bool IsIgnoreBodyRotation = false;
    bool IsAvoiding = false;
    bool IsInvisible = false;

    CharacterCoverSettings CoverSettings;
    CharacterAimSettings AimSettings;
    CharacterTurnSettings TurnSettings;
    CharacterHitResponseSettings HitResponseSettings;
    CharacterJumpSettings JumpSettings;
    CharacterRollSettings RollSettings;
    CharacterClimbSettings ClimbSettings;
    CharacterClimbSettings VaultSettings = CharacterClimbSettings::Vault();
    GrenadeSettings Grenade;
    CharacterShoulderSettings ShoulderSettings;
    IKSettings IK;

    // --- public state --------------------------------------------------------------------------------

    /// True from spawn or resurrection until death.
    bool IsAlive = true;
    /// Hits are ignored while set (skills and buffs).
    bool IsInvincible = false;
    /// The player holds the fire control.
    bool IsHoldFire = false;
    /// A gun is firing this frame.
    bool IsFiring = false;
    /// Shots fired.
    int FiredCount = 0;
    /// Seconds the upper body has been in the aim state (0 otherwise).
    float CurrentAimDuration = 0.0f;
    /// Set each frame by a wormhole prop; the late update applies the velocity and clears the flag.
    bool IsInWormhole = false;
    glm::vec3 WormholeVelocity{0.0f};
    /// The character stands on a teleport point.
    bool IsTeleportPoint = false;
    /// The cover left last (a new take skips it).
    game::Cover* LastCover = nullptr;
    /// Where the character stood when it entered its current cover; its position after Init.
    glm::vec3 CoverLeavePosition{0.0f};
    /// Path corners set by the AI movement; index 1 is steered to.
    std::vector<glm::vec3> NavPoints;
    /// The behaviour-tree blackboard of the character (added on spawn when absent).
    engine::Handle<engine::Blackboard> CommonBlackboard;
    /// The behaviour-tree and state-machine runners of the character's AI graphs (filled by Actor.Init).
    std::vector<engine::Handle<engine::GraphOwner>> BTOs;
    std::vector<engine::Handle<engine::GraphOwner>> FSMOs;
    /// Footstep material.
    MotorPhysicalMaterial PhysicalMaterial = MotorPhysicalMaterial::Normal;
    /// The ragdoll of the character (comes with the body-part and ragdoll work; none until then).
    RagdollController* ragdollController = nullptr;
    /// Index of the animator layer "Gun" (-1 when the controller has none).
    int gunLayer = -1;
    /// The virtual head (node "VirtualHead", else "avatar/VirtualHead"; may be none).
    engine::Handle<engine::Node> virtualHeadTr;
    /// The pooled head-shot effect attached on death.
    engine::Handle<engine::Node> headShotEffect;
    /// Body parts below the object (found by the body-part work).
    std::vector<BodyPart*> bodyParts;
    /// The object's layer at creation, restored on spawn.
    int defaultLayer = 0;
    /// The enemy slow-down buff.
    bool isBuffEnemySpeedSlow = false;
    float buffEnemySpeedFactor = 1.0f;
    float enterBuffSpeedSlowTime = 0.0f;
    /// Game time of the last teleport between covers.
    float startTransportCoverTime = -1000.0f;
    /// Tutorial flag: this character's death asks for a change of cover.
    bool guideChangeCoverOnDead = false;
    /// Big-head mode.
    float bigHeadHeightAdd = 0.4f;
    /// Set while another component of the character poses its head, spine and arms after the late update
    /// (the aim IK): the motor's own look-at then stays off, and its IK places the feet only.
    bool HasExternalAimIK = false;
    /// The pitch (degrees) melee strikes aim at; the player's input copies the camera's into it.
    float VerticalMeleeAngle = 0.0f;

    // --- events --------------------------------------------------------------------------------------

    CharacterEvent<float> StandingHeightChanged;
    CharacterEvent<float> CurrentHeightChanged;
    CharacterEvent<> WeaponChangeStarted;
    CharacterEvent<> WeaponChanged;
    CharacterEvent<> FireStarted;
    CharacterEvent<> FireStopped;
    CharacterEvent<> ReloadStarted;
    CharacterEvent<> FullyLoaded;
    CharacterEvent<> BulletLoaded;
    CharacterEvent<> Pumped;
    CharacterEvent<const Hit&> SuccessfullyHit;
    CharacterEvent<game::Cover*> EnteredCover;
    CharacterEvent<> ExitedCover;
    CharacterEvent<> Resurrected;
    CharacterEvent<> Died;
    CharacterEvent<> UsedTool;
    CharacterEvent<> UsedToolAlternate;
    CharacterEvent<> Jumped;
    CharacterEvent<> Stepped;
    CharacterEvent<> Landed;
    CharacterEvent<> Zoomed;
    CharacterEvent<> Unzoomed;
    CharacterEvent<> Scoped;
    CharacterEvent<> Unscoped;

    // --- engine callbacks ----------------------------------------------------------------------------

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    /// The IK pass: places the look-at and the feet computed by the late update.
    void OnAnimatorIK(int layerIndex) override;
    /// Root motion: kept for the late update instead of moving the node.
    void OnAnimatorMove() override;

    /// Pool messages.
    void OnSpawned();
    void OnDespawned();
    /// Called by Actor.Init on every spawn.
    void Init();

    // --- one-frame wishes ----------------------------------------------------------------------------

    /// Stores a movement command: accepted when it moves, when no earlier command is held, or when the
    /// hold time has run out; capped at 0.5 with a heavy weapon, at 1 without sprinting, at 0.5 without
    /// running.
    void InputMovement(CharacterMovement movement);
    void InputMoveForward(float strength = 1.0f);
    void InputMoveBack(float strength = 1.0f);
    void InputMoveLeft(float strength = 1.0f);
    void InputMoveRight(float strength = 1.0f);
    void InputCrouch();
    void InputAim();
    void InputAimWhenLeavingCover();
    void InputZoom();
    void InputScope();
    void InputImmediateAim();
    void InputPossibleImmediateTurn(bool value = true);
    void InputSmoothRotation();
    void InputCrouchNearCover();
    void InputMirror();
    void InputPreciseHands();
    void InputBlock();
    void InputLayer(int layerMask);
    void InputMeleeComboCheck();
    void AskForTarget();
    void StopAimingWhenEnteringCover();
    /// Refused while a jump is wished, while rolling, or with a heavy weapon.
    void InputJump(float angle, float forwardMultiplier = 1.0f);
    /// Refused while the equipped weapon prevents climbing.
    void InputClimbOrVault(game::Cover* cover);
    void InputEndJump();
    void InputEndRoll();
    void InputProcess(const CharacterProcess& process);
    void InputProcessEnd();
    /// Ignored while IsIgnoreBodyRotation; sets the aim target too when none was set.
    void SetBodyTarget(glm::vec3 target, float speed = 8.0f);
    void SetAimTarget(glm::vec3 target);
    /// The camera gets its UpdateForCharacterMotor call at the end of the next late update (once; null
    /// withdraws the request). A camera destroyed before then is not called.
    void AskForLateUpdate(CharacterCamera* camera);

    // --- cover commands ------------------------------------------------------------------------------

    /// Wish to take cover this frame; forgets LastCover.
    void InputTakeCover();
    /// Wish to search the covers at once this frame.
    void InputImmediateCoverSearch();
    /// Drops the take-cover wish and leaves the cover held.
    void InputLeaveCover();
    /// Ends walking away from a cover.
    void InputReadyEnterCover();
    /// Wish to face left (right) along the cover this frame.
    void InputStandLeft();
    void InputStandRight();
    /// Teleports to the cover's left stand point when its left side is open, else its right one; the
    /// next cover update takes the cover, and root motion is ignored for 0.1 s.
    void InputTeleportCover(game::Cover* cover);
    /// Leaves the cover and is placed at position (the offsets are cleared unless in low cover); the
    /// physics listeners hear OnTeleport; the character stands on a teleport point.
    void InputTeleportPosition(glm::vec3 position);
    /// InputTeleportPosition, then off the teleport point.
    void InputLeaveTeleportPosition(glm::vec3 position);
    void InputEndTeleport();
    /// The zone was cleared: hold-fire, cover aim, fire and aim wishes end; an immediate turn is wished.
    void InputZoneClean();
    /// The character leaves the zone: looks ahead, clears the offsets unless in low cover, leaves cover.
    void InputZoneLeave();
    /// The cover offset move reports its phase (1 out, 3 back) and progress (0..1).
    void InputMidCoverOffset(bool ignoreWhilePaused, int phase, float progress);
    /// Logs the side offset state, then clears both offsets.
    void InputClearCoverOffset();

    // --- weapons, fire, reloads and grenades -----------------------------------------------------------

    /// Cancels the actor's fire; the description becomes the wanted `Weapon`, equipped; its gun is
    /// initialised. The equip cycle of the next late updates takes it in hand.
    void SetEquipWeapon(const WeaponDescription& weapon);
    /// Takes the inventory's weapon of that slot, unless it is the weapon already wanted: the hit reaction
    /// is cancelled and prevented for 0.3 s, then SetEquipWeapon.
    void InputTakeWeapon(int slot);
    /// Animation callbacks of the equip cycle: the weapon taken out is in hand (from unequipped), the
    /// equip ends (from equipping), the weapon is put away (from unequipping).
    void InputGrabWeapon();
    void InputFinishEquip();
    void InputUnequip();
    /// Reloads the gun in hand: waits for a pending pump; a gun that cannot load makes the player switch
    /// to another loaded gun of its inventory; the instant-reload battle buff fills the player's magazine
    /// at once for a share of its health; else a magazine or bullet-by-bullet load.
    void InputReload();
    /// With a gun in hand: fire with those hands (and aim) this frame; else a melee strike or tool use.
    void InputFire(WeaponFireSlot slot = WeaponFireSlot::Right);
    /// As InputFire; the shots spare characters of that side.
    void InputFireOnCondition(int side, WeaponFireSlot slot = WeaponFireSlot::Right);
    /// Drops the fire wish and its condition.
    void InputCanceFire();
    /// Wish to strike with the melee weapon in hand this frame (equipped, outside a hit reaction); the late
    /// update starts the strike when the weapon grants it (see Melee above).
    void InputMelee();
    /// Seconds a melee strike lasts, from `Begin` to `End`.
    static constexpr float MeleeStrikeSeconds = 0.6f;
    /// Where in the strike (fractions of its length) the hit window opens, the key moment falls and the
    /// window closes.
    static constexpr float MeleeScanOpenAt = 0.3f;
    static constexpr float MeleeMomentAt = 0.5f;
    static constexpr float MeleeScanCloseAt = 0.7f;
    /// Wish to use the tool in hand this frame (equipped). The late update uses it (`Tool::Use`; the tool
    /// listeners hear OnToolUsed and UsedTool is raised) on the first frame of a run of wished frames, and
    /// uses it continuously (`Tool::ContinuousUse`) in every wished frame: holding a tool means wishing
    /// every frame.
    void InputUseTool();
    /// Refused while rolling or about to roll, in a custom action or a hit reaction, with a heavy weapon
    /// in hand, and in cover toward the cover's front; in tall cover the cover is left first.
    void InputRoll(float angle);
    /// A pump after delay seconds (at once for 0), unless one runs, a load runs or no gun is in hand.
    void InputPump(float delay);
    /// Adds to the recoil angles, each held to -30..30 degrees.
    void InputRecoil(float vertical, float horizontal);
    /// The magazine animation: `_isLoadingMagazine`, trigger "LoadMagazine", the gun hears it.
    void LoadMagazine();
    /// Callbacks of the reload animation states (see "ReloadAnimation").
    void InputEndMagazineLoad();
    void InputEndBulletLoad();
    void InputEndPump();
    void InputCancelBulletLoad();
    void InputCancelMagazineLoad();
    /// Takes a grenade out (not while throwing, with one out, or moving): the hand grenades are made anew
    /// from the override (else the grenade settings' objects) and the trigger "TakeGrenade" fires.
    void InputTakeGrenade(engine::Node* grenadeOverride = nullptr);
    /// Puts the grenade away and leaves the cover aim at once.
    void InputCancelGrenade();
    /// Throws toward the target along the planned path (at least two points).
    void InputThrowGrenade(glm::vec3 target, engine::Node* grenadeOverride = nullptr);
    /// Throws from origin with that velocity; refused while a throw is under way (before its release).
    void InputThrowGrenade(glm::vec3 origin, glm::vec3 velocity, glm::vec3 target,
                           engine::Node* grenadeOverride = nullptr);
    /// Throws along a path planned by the caller (count points, step seconds apart; at least two): from its
    /// first point with the velocity of its first step, toward its last point.
    void InputThrowGrenade(const glm::vec3* path, int count, float step);
    /// Animation event of the release: the grenade of the throwing hand flies.
    void InputThrow();
    /// The first gun held (right, left, secondary right, secondary left) shoots this frame from its origin
    /// at target plus a random point within randomFactor.
    void SetGunTargetRandomPos(glm::vec3 target, float randomFactor);
    /// The gun keeps the zoom through this frame's reload.
    void KeepAiming();
    /// The gun's streak starts / stops (the gun calls them).
    void NotifyStartGunFire(BaseGun* gun);
    void NotifyStopGunFire(BaseGun* gun);
    void NotifyZoom();
    void NotifyUnzoom();
    void NotifyScope();
    void NotifyUnscope();
    /// Animation events of the fire state, passed on to the gun in hand.
    void OnEject();
    void OnRechamber();

    // --- hits, health and life -----------------------------------------------------------------------

    /// The message "OnHit" (the hit reception comes with the actor's life-cycle work).
    void OnHit(Hit hit);
    /// The attacker's motor learns that its hit landed: successful-hit listeners, then SuccessfullyHit.
    void NotifySuccessfulHit(Hit hit);
    /// True when position is at least 0.7 x the current capsule height from the character's feet.
    bool IsHeadShot(glm::vec3 position) const;
    /// The death routine (called by the health component at zero health).
    void Die(Hit hit);
    /// Kills at once (Actor.Die, the AI's self-kill task).
    void ForceDead();
    /// Brings a dead character (or one whose resurrection animation runs) back at its player cover.
    void Resurrect();
    /// The same as Resurrect (Actor.Relive calls it).
    void Relive();
    /// Starts the resurrection animation of a dead character.
    void InputResurrect();
    /// The animator entered its hit-reaction state.
    void InputGetHit();
    /// Ends a running hit reaction; with cancelAnimation the reaction wait becomes wait and the trigger
    /// "CancelGetHit" fires.
    void CancelGetHit(float wait, bool cancelAnimation);
    /// As CancelGetHit, the wait set in any case.
    void CancelAndPreventGetHit(float wait, bool cancelAnimation);
    /// An IK hit reaction is playing (scene time since its start below its duration).
    bool IsIKHitReacting() const;

    // --- game additions ------------------------------------------------------------------------------

    /// Multiplies the speed factor by (1 - slowFactor) and restarts the slow's duration.
    void EnterEnemySpeedSlow(float slowFactor);
    /// Raises the capsule by bigHeadHeightAdd, remembering the values before.
    void EnterBigHeadChangeHeight();
    /// Restores what EnterBigHeadChangeHeight remembered (nothing when it was not entered).
    void ExitBigHeadChangeHeight();
    /// For that many seconds the character counts as grounded.
    void SetIgnoreFallTimer(float seconds);
    void SetGuideChangeCoverOnDead() { guideChangeCoverOnDead = true; }
    /// True when a ray from the position raised by capsule height x height, along direction over
    /// distance, hits no cover or obstacle.
    bool IsFreeToMove(glm::vec3 direction, float distance, float height) const;
    /// Sends "OnDead" to the first graph runner, then stops every runner.
    void StopAI();
    /// The shutdown flag, or the actor's buffs hold a running sleep, stun or frozen buff.
    bool IsShutdown() const;
    /// Tells the action listeners of a change, then stores the flag.
    void SetIsShutdown(bool value);
    /// A running frozen buff.
    bool IsFrozen() const;
    bool IsMadness() const { return _isMadness; }
    void SetIsMadness(bool value);
    /// Hides or shows the character's renderers and tells the gun of the active weapon.
    void OnInvisible();
    void OnVisible();

    // --- queries -------------------------------------------------------------------------------------

    game::Actor* Actor() const { return actor_; }
    engine::CapsuleCollider* Collider() const { return capsule_; }
    engine::RigidBody* Body() const { return body_; }
    engine::Animator* Animator() const { return animator_; }
    /// False for a character whose template lacks the capsule, the rigid body or the animator.
    bool IsOperational() const { return operational_; }
    bool IsCrouching() const { return _isCrouching; }
    bool IsMoving() const { return _currentMovement.IsMoving(); }
    glm::vec3 MovementDirection() const;
    bool IsRolling() const { return _isRolling || _isIntendingToRoll; }
    bool IsJumping() const { return _isJumping; }
    bool IsFalling() const { return _isFalling; }
    bool IsGrounded() const { return _isGrounded; }
    bool IsOnSlope() const { return _isOnSlope; }
    float Slope() const { return _slope; }
    bool IsGettingHit() const { return _isGettingHit; }
    bool IsResurrecting() const { return _isResurrecting; }
    bool IsClimbing() const { return _isClimbing; }
    bool IsInProcess() const { return _isInProcess; }
    WalkMode CurrentWalkMode() const { return _lastWalkMode; }
    /// The stored movement command (after the hold rule).
    const CharacterMovement& CurrentMovement() const { return _currentMovement; }
    float MovementInput() const { return _movementInput; }
    float BodyRadius() const;
    /// The default (standing) capsule height and the current one.
    float DefaultHeight() const { return _defaultCapsuleHeight; }
    float CurrentHeight() const;
    glm::vec3 BodyForward() const;
    glm::vec3 AimForward() const;
    glm::vec3 AimTarget() const { return _aimTarget; }
    glm::vec3 BodyTarget() const { return _bodyTarget; }
    glm::vec3 VirtualHead() const;
    glm::vec3 HeadPosition() const;
    /// Wanted body yaw (degrees) and the part of it still to turn.
    float HorizontalAngle() const { return _horizontalAngle; }
    float VerticalAngle() const { return _verticalAngle; }
    float HorizontalAngleDiff() const { return _horizontalAngleDiff; }

    // Cover queries.
    /// The cover held (none outside cover).
    game::Cover* Cover() const;
    /// The closest cover the character could take, found while it is not in cover.
    game::Cover* PotentialCover() const;
    bool IsInCover() const { return _cover.In(); }
    /// In cover, the cover is tall and the character is not crouching.
    bool IsInTallCover() const;
    /// In cover and crouching, or the cover is low.
    bool IsInLowCover() const;
    /// The neighbours of the cover held.
    game::Cover* LeftCover() const;
    game::Cover* RightCover() const;
    /// At a corner of the side that is open, with no neighbour there or a low one beside a tall cover.
    bool IsByAnOpenLeftCorner() const;
    bool IsByAnOpenRightCorner() const;
    /// The side and back offset states.
    CoverOffsetState SideOffsetState() const { return _sideOffset; }
    CoverOffsetState BackOffsetState() const { return _backOffset; }
    /// The cover aim.
    const CoverAimState& CoverAim() const { return _coverAim; }
    int CoverDirection() const { return _cover.Direction; }
    bool IsNearLeftCorner() const;
    bool IsNearRightCorner() const;
    bool IsInCoverOffset() const;
    bool IsInAnySideOffset() const;
    bool IsMovingToCoverOffset() const;
    bool IsAimingThroughCoverPlane() const { return _isAimingThroughCoverPlane; }
    bool IsStandingLeftInCover() const;
    glm::vec3 ClosestCoverPosition() const;
    glm::vec3 CoverAimPosition() const;

    // Weapon and aim queries.
    WeaponEquipState GetWeaponEquipState() const { return _weaponEquipState; }
    /// The weapon in hand; the empty description while unequipped.
    WeaponDescription EquippedWeapon() const;
    /// Equipping or unequipping.
    bool IsChangingWeapon() const;
    /// Throwing a grenade, or aiming a gun or a tool, outside a hit reaction.
    bool IsAiming() const;
    /// A ready gun aimed: not falling, climbing, jumping, weapon-blocked, hit or sprinting, no grenade,
    /// no load, and the cover aim aiming or the aim wish (outside cover also the aim-when-leaving wish).
    bool IsAimingGun() const;
    /// The player holds fire, with no load and no grenade.
    bool IsHoldAiming() const;
    /// A tool in use whose use aims (no tool of the game aims).
    bool IsAimingTool() const;
    bool IsZooming() const { return _wantsToZoom; }
    /// A fire wish is set for this frame.
    bool WantsToFire() const { return _wantsToFire; }
    /// Whether the late update just run aimed a gun and zoomed (the wishes are cleared by then): for
    /// components that pose the character after the motor's late update, and the camera that follows it.
    bool WasAimingGun() const { return _wasAimingGun; }
    bool WasZooming() const { return _wantedToZoom; }
    /// Equipped, no magazine load or pump, and (the player, or not moving to a cover offset).
    bool IsWeaponReady() const;
    /// Weapon ready, no melee strike or hit reaction, and a gun in hand.
    bool IsGunReady() const;
    /// A melee weapon in hand that may strike now: equipped, no strike running, outside a hit reaction,
    /// and the weapon's `Request` grants it (its cooldown is over).
    bool IsMeleeReady() const;
    /// A melee strike is running (from `Begin` to `End`).
    bool IsMeleeStriking() const { return _meleeStrikeTime >= 0.0f; }
    /// The gun in hand may aim through its scope.
    bool IsWeaponScopeReady() const { return isGunScopeReady(); }
    /// Pumping, a post-pump delay, or a bullet or magazine load.
    bool IsReloading() const;
    bool IsLoadingMagazine() const { return _isLoadingMagazine; }
    bool IsLoadingBullet() const { return _isLoadingBullet; }
    bool IsPumping() const { return _isPumping; }
    /// A grenade out, being thrown, or its throw animation playing.
    bool HasGrenadeInHand() const;
    bool IsGrenadeTakenOut() const { return _isGrenadeTakenOut; }
    bool IsThrowingGrenade() const { return _isThrowing; }
    bool IsThrowingLeft() const { return _isGoingToThrowLeft; }
    /// The grenade a throw would use: that of the throwing hand, else of the grenade settings' objects.
    game::Grenade* PotentialGrenade() const;
    /// The hand grenades made by the last take or throw (none once thrown or before any).
    engine::Node* LeftHandGrenade() const { return _leftGrenade.Get(); }
    engine::Node* RightHandGrenade() const { return _rightGrenade.Get(); }
    bool IsMirrored() const { return _isMirrored; }
    /// An aim or zoom wish (or a zoom kept through a reload) with a weapon in hand: what keeps the hands
    /// switched once the character mirrors.
    bool WantsToKeepMirror() const {
        return (_wantsToAim || _wantsToZoom || _keepZoomingAndPotentiallyReloading) &&
               _weaponEquipState != WeaponEquipState::Unequipped;
    }
    float VerticalRecoil() const { return _verticalRecoil; }
    float HorizontalRecoil() const { return _horizontalRecoil; }
    /// How strongly the arms aim (0..1); guns are allowed to fire only above 0.9 while IK is on.
    float ArmAimIntensity() const { return _armAimIntensity; }
    /// The origin of the gun in hand; the character's position without a gun.
    glm::vec3 GunOrigin() const;
    /// Where the character aims from: the virtual head for rigs that are not humanoid, else beside the
    /// cover aim position at shoulder height.
    glm::vec3 AimOrigin() const;

    /// The animator parameters the motor sets, in the order they are resolved.
    enum Param : int {
        ParamIsDead,
        ParamIsUsingWeapon,
        ParamImmediateIdle,
        ParamImmediateAim,
        ParamCrouchToStand,
        ParamMovementSpeed,
        ParamRotation,
        ParamSmoothRotation,
        ParamSpeed,
        ParamAimSpeed,
        ParamAimRotation,
        ParamIsMirrored,
        ParamMovementX,
        ParamMovementZ,
        ParamIsFalling,
        ParamIsGrounded,
        ParamIsWeaponReady,
        ParamGunType,
        ParamMeleeType,
        ParamWeaponType,
        ParamWeaponSubId,
        ParamIsTool,
        ParamIsBlocking,
        ParamBody,
        ParamBodyValue,
        ParamBodyValue0,
        ParamBodyValue8 = ParamBodyValue0 + 8,
        ParamGunVariant,
        ParamTool,
        ParamIdleToAim,
        ParamIsAlternateUse,
        ParamIsInCover,
        ParamIsInLowCover,
        ParamIsInTallLeftCover,
        ParamIsInTallCoverBack,
        ParamCoverDirection,
        ParamCoverHeight,
        ParamThrowAngle,
        ParamClimbHeight,
        ParamIsVault,
        ParamHasGrenade,
        ParamShutdown,
        ParamJump,
        ParamJumpSpeed,
        ParamFall,
        ParamRoll,
        ParamResurrect,
        ParamCancelGetHit,
        ParamHit,
        ParamComboHit,
        ParamEquip,
        ParamUnequip,
        ParamIsFiring,
        ParamShootType,
        ParamPump,
        ParamLoadMagazine,
        ParamLoadBullet,
        ParamInterruptLoad,
        ParamThrowGrenade,
        ParamTakeGrenade,
        ParamCornerAim,
        ParamCoverOffsetDirection,
        ParamGetHit,
        ParamGetHitAngle,
        ParamGetHitType,
        ParamGetHitMove,
        ParamSuccessfulBlock,
        ParamEndMelee,
        ParamCount
    };
    /// The name of a parameter the motor sets (empty outside 0..ParamCount-1).
    static std::string_view ParameterName(int index);
    /// Its animator type: "Float", "Int", "Bool" or "Trigger" (empty outside 0..ParamCount-1).
    static std::string_view ParameterType(int index);

private:
    /// The animator parameters the motor sets, resolved once per controller.
    struct AnimatorParameters {
        bool present[ParamCount] = {};
        /// The parameters' ids in the controller they were resolved for (Animator::ParameterId).
        int id[ParamCount] = {};
        int aimState = 0;
        int moveCoverOffsetState = 0;
        int fireState = 0;
        int loadBulletState = 0;
        int throwGrenadeState = 0;
        /// The controller plays the cover offset move ("MoveCoverOffset" on the base layer).
        bool hasMoveCoverOffset = false;
        /// Tags of the base-layer states in which a cover offset move may start (walking or in cover).
        int walkTags[5] = {};
    };
    /// What the character IK places in the IK pass.
    struct IKTargets {
        bool active = false;
        bool look = false;
        glm::vec3 lookAt{0.0f};
        float lookWeight = 0.0f;
        float lookBodyWeight = 0.0f;
        bool feet = false;
        glm::vec3 foot[2]{glm::vec3(0.0f), glm::vec3(0.0f)};
        float footWeight[2]{0.0f, 0.0f};
    };

    // Creation and life (CharacterMotor.cpp).
    void findComponents();
    void resetPerLife();
    bool isPlayer() const;
    float bodyYaw() const;
    int weaponBodyValue() const;
    void enterDeath();
    float animationSpeed() const;
    int weaponGunVariant() const;
    void setLayerOnBody(int layer);
    // Hit reception and death (CharacterMotorLife.cpp).
    void startIKHitReaction(glm::vec3 direction);
    void dropThrow();
    void killBookkeeping(const Hit& hit, bool headShot);
    void killRewards(const Hit& hit);
    void spawnHeadShotEffect(const Hit& hit);
    void layDownBody(const Hit& hit);

    // The main step (CharacterMotorStep.cpp).
    void updateCommon();
    void moveAndRotate();
    void updateCapsule();
    void updateAngles();
    void applyGravity(float dt);
    void updateWeaponBlocked();
    void updateCoverNotification();
    void endOfFrame();
    void clearWishes();
    void applyMovementHoldRule(float dt);
    bool anyRendererVisible() const;

    // Animation (CharacterMotorAnimation.cpp).
    void resolveAnimatorParameters();
    void updateAnimator();
    /// The animator's id of a motor parameter (-1 when its controller has none).
    int parameterId(int index);
    void setFloat(int index, float value);
    void setFloatDamped(int index, float value, float dampTime, float dt);
    void setBool(int index, bool value);
    void setInt(int index, int value);
    void setTrigger(int index);
    void resetTrigger(int index);

    // Locomotion and turning (CharacterMotorLocomotion.cpp).
    void updateWalk();
    void updateGround();
    bool findGroundAndSlope(float threshold);
    bool findGround(float threshold) const;
    bool findEdge(float extra, glm::vec3& edge) const;
    void updateVertical();
    void updateRolling();
    void updateFeet();
    void updateBodyAngleDiff();
    void turn(float speed);
    void turnImmediately();
    void updateAnimatedTurnStep();
    void applyVelocityToTheGround(glm::vec3 velocity);
    void setBodyVelocity(glm::vec3 velocity);
    void moveBodyTo(glm::vec3 position);
    void updateClimb();
    void startClimb();
    float rotationSpeedForState() const;

    // IK (CharacterMotorIK.cpp).
    void setupIK();
    void updateIK();
    /// The height of the ground a foot's ray meets below origin, false when it meets none.
    bool footGround(int foot, glm::vec3 origin, uint32_t mask, float& height);

    // Cover (CharacterMotorCover.cpp).
    void updateCover();
    void updateCoverPlane();
    void stickToCover();
    void clearCover();
    bool coverIsTall() const;
    glm::vec3 coverEnterPosition() const;
    float coverFacingAngle() const;
    float coverThrowAngle() const;
    void standAtCornerInTallCover();
    void walkInCover(float& magnitude, float& intensity);
    void moveInCover(glm::vec3 rootVelocity);
    void updateCoverDirection(float angle);
    void adjustBodyAngleDiffInCover();
    void modifyBodyAngleDiffInCover();
    void setCoverOffsets(bool useSide, glm::vec3 side, bool useBack, glm::vec3 back);
    void moveAwayFromCover(glm::vec3 direction);
    bool isInAnimatedCover() const;
    bool isInWalkOrCoverAnimation() const;
    void updateCoverAnimator(bool immediate);
    float distanceToCover(const game::Cover* cover) const;

    // Weapons (CharacterMotorWeapons.cpp).
    void updateWeapons();
    void updateGrenade();
    void updateAim();
    void updateFire();
    void updateMelee();
    /// The melee weapon in hand (right, else left) while equipped; null otherwise.
    BaseMelee* meleeInHand() const;
    /// Closes the hit window of a running strike and ends it.
    void endMeleeStrike();
    void updateUse();
    BaseGun* activeGun() const;

    // Weapons, fire, reloads and grenades (CharacterMotorWeapons.cpp).
    void weaponProperties(int& body, int& variant) const;
    void AllowGunFire(BaseGun* gun, glm::vec3 aimTarget);
    void DoGunFire(BaseGun* gun);
    void loadBullet();
    void performPump();
    void switchToLoadedWeapon();
    void updateArmAimWeight(float dt);
    void showWeapon(const WeaponDescription& weapon, bool visible);
    void recreateHandGrenades(engine::Node* grenadeOverride);
    void ignoreGrenadeColliders(engine::Node* grenade);
    bool throwsLeft() const;
    bool isThrowAnimationPlaying() const;
    BaseGun* gunInHand() const;
    bool isGunScopeReady() const;
    void reportReloadStates();
    // The cover aim as firing and throwing use it.
    bool coverAimIsAiming() const;
    void coverAimLeave();
    void coverAimImmediateLeave();
    void coverAimWait(float angle);
    void coverAimFree(float angle);
    void coverAimSetAngle(float angle);
    void coverAimEnterToFire();
    void coverAimUpdate(bool zoomed);
    bool coverOffsetLetsAimYet() const;
    bool rollPointsIntoCover(float angle) const;
    void leaveTallCoverToRoll();
    float coverThrowBodyAngle() const;
    bool isInCoverFrontField(float angle) const;
    void updateCoverDirectionAfterThrow(float angle);

    // Found at creation.
    game::Actor* actor_ = nullptr;
    engine::CapsuleCollider* capsule_ = nullptr;
    engine::RigidBody* body_ = nullptr;
    engine::Animator* animator_ = nullptr;
    bool operational_ = false;
    std::vector<engine::Handle<engine::Renderer>> _renderers;
    std::vector<engine::Handle<engine::Renderer>> _activeRenderers;
    engine::Handle<engine::Node> _leftFoot;
    engine::Handle<engine::Node> _rightFoot;
    engine::Handle<engine::Node> _head;
    engine::Handle<engine::Blackboard> _despawnedBlackboard;

    std::vector<ICharacterPhysicsListener*> _physicsListeners;
    std::vector<ICharacterWeaponChangeListener*> _weaponChangeListeners;
    std::vector<ICharacterZoomListener*> _zoomListeners;
    std::vector<ICharacterGunListener*> _gunListeners;
    std::vector<ICharacterSuccessfulHitListener*> _successfulHitListeners;
    std::vector<ICharacterToolListener*> _toolListeners;
    std::vector<ICharacterWalkListener*> _walkListeners;
    std::vector<ICharacterHeightListener*> _heightListeners;
    std::vector<ICharacterCoverListener*> _coverListeners;
    std::vector<ICharacterHealthListener*> _healthListeners;
    std::vector<ICharacterActionListener*> _actionListeners;

    std::unique_ptr<AnimatorParameters> _params;
    const void* _paramsController = nullptr;
    IKTargets _ik;
    float _ikLookWeight = 0.0f;
    float _ikFootWeight = 0.0f;
    glm::vec3 _rootMotionDelta{0.0f};
    glm::quat _rootRotationDelta{1.0f, 0.0f, 0.0f, 0.0f};

    // Registration and life.
    bool _isRegistered = false;
    bool _wasAlive = true;
    bool _isResurrecting = false;
    bool _isShutdown = false;
    bool _isMadness = false;
    bool _inMap = false;
    bool _hasBigHead = false;
    float _defaultCapsuleHeightBeforeBigHead = 2.0f;
    float _defaultCapsuleCenterBeforeBigHead = 1.0f;
    float _defaultCrouchHeightBeforeBigHead = 0.0f;
    float _defaultCapsuleHeight = 2.0f;
    float _defaultCapsuleCenter = 1.0f;
    float _previousCapsuleHeight = 2.0f;
    float _capsuleHeight = 2.0f;
    // Weak: a camera destroyed while its request is pending (the late update skipped) is never called.
    ComponentHandle<CharacterCamera> _lateUpdateCamera;

    // Wishes.
    CharacterMovement _inputMovement;
    CharacterMovement _currentMovement;
    CharacterMovement _lastMovingCommand;
    float _movementHoldTime = 0.0f;
    float _movementHoldDuration = 0.0f;
    bool _wantsToCrouch = false;
    bool _wantsToAim = false;
    bool _wantsToAimWhenLeavingCover = false;
    bool _wantsToImmediatelyAim = false;
    bool _wouldTurnImmediately = false;
    bool _wantsToZoom = false;
    bool _wantsToScope = false;
    bool _wantedToZoom = false;
    bool _wantedToScope = false;
    bool _wantsToFire = false;
    bool _hasFireCondition = false;
    int _fireConditionSide = 0;
    WeaponFireSlot _fireSlot = WeaponFireSlot::Right;
    bool _wantsToTakeCover = false;
    bool _wantsToImmediatelyUpdatePotentialCover = false;
    game::Cover* _wantsToClimbCover = nullptr;
    bool _wantsToJump = false;
    bool _wantsToSprint = false;
    bool _wantsToRotateSmoothly = false;
    bool _wantsToCrouchNearCovers = false;
    bool _wantsToMirror = false;
    bool _wantsToStopAimingWhenEnteringCover = false;
    bool _wantsToFaceInADirection = false;
    bool _wantsMeleeComboCheck = false;
    bool _wantsToMelee = false;
    /// The tool wish of this frame, and whether the last frame wished it too (a press in progress).
    bool _wantsToUseTool = false;
    bool _isUsingTool = false;
    /// The running strike: its weapon, the seconds since its Begin (-1 for none) and the steps taken (1
    /// window open, 2 moment, 3 window closed).
    ComponentHandle<BaseMelee> _strikeMelee;
    float _meleeStrikeTime = -1.0f;
    int _meleeStrikeStep = 0;
    bool _wantsPreciseHands = false;
    bool _needsTarget = false;
    bool _wantsToBlock = false;
    int _targetLayer = 0;
    bool _isInProcess = false;
    CharacterProcess _process;
    float _sprintAnimationOffDelay = 0.0f;
    bool _useSprintingAnimation = false;
    bool _isImmediateIdle = false;

    // Targets and angles.
    glm::vec3 _aimTarget{0.0f, 0.0f, 100.0f};
    bool _hasAimTarget = false;
    glm::vec3 _bodyTarget{0.0f, 0.0f, 1.0f};
    glm::vec3 _currentBodyTarget{0.0f, 0.0f, 1.0f};
    float _bodyTurnSpeed = 8.0f;
    float _lastBodyTargetTime = 0.0f;
    float _horizontalAngle = 0.0f;
    float _verticalAngle = 0.0f;
    float _horizontalAimAngleDiff = 0.0f;
    float _smoothAimRotation = 0.0f;

    // Locomotion.
    glm::vec3 _localMovement{0.0f};
    glm::vec3 _localMovementTarget{0.0f};
    float _movementInput = 0.0f;
    WalkMode _lastWalkMode = WalkMode::None;
    bool _isMovingAwayFromCover = false;
    glm::vec3 _moveFromCoverPosition{0.0f};
    glm::vec3 _moveFromCoverDirection{0.0f};
    bool _wasMovingInCover = false;
    float _directionChangeDelay = 0.0f;
    bool _isGrounded = true;
    bool _wasGrounded = true;
    bool _isFalling = false;
    bool _isOnSlope = false;
    glm::vec3 _groundNormal{0.0f, 1.0f, 0.0f};
    float _slope = 0.0f;
    float _groundTimer = 0.0f;
    float _nogroundTimer = 0.0f;
    float _noMovementTimer = 0.0f;
    float _ignoreFallTimer = 0.0f;
    int64_t _groundProbeFrame = -1;
    /// The last ground probe and its answer, when only static colliders gave it: while the probe would be
    /// cast from the same place into static colliders that have not changed, and nothing that moves comes
    /// within its reach, casting it again would find the same.
    struct GroundProbe {
        bool valid = false;
        bool sphere = false;
        glm::vec3 origin{0.0f};
        float radius = 0.0f;
        float reach = 0.0f;
        uint32_t mask = 0;
        uint64_t scenery = 0;
        /// The static collider found (valid while scenery holds: removing one changes the version).
        const engine::Collider* collider = nullptr;
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
    };
    GroundProbe _groundProbe;
    /// A foot's last ground ray and its answer, kept on the same terms as the ground probe: while the foot
    /// stands exactly where it stood, the static colliders are unchanged and nothing that moves comes
    /// within the ray's reach, casting again would find the same.
    struct FootProbe {
        bool valid = false;
        glm::vec3 origin{0.0f};
        uint32_t mask = 0;
        uint64_t scenery = 0;
        /// The static collider met (valid while scenery holds); null when the ray met nothing.
        const engine::Collider* collider = nullptr;
        float groundHeight = 0.0f;
    };
    FootProbe _footProbe[2];
    bool _isJumping = false;
    bool _isIntendingToJump = false;
    float _jumpAngle = 0.0f;
    float _jumpForwardMultiplier = 1.0f;
    float _nextJumpTimer = 0.0f;
    float _jumpTimer = 999.0f;
    float _ignoreJumpTimer = 0.0f;
    bool _isRolling = false;
    bool _isIntendingToRoll = false;
    float _rollAngle = 0.0f;
    float _previousLeftFootHeight = 0.0f;
    float _previousRightFootHeight = 0.0f;
    float _previousLeftFootDirection = 0.0f;
    float _previousRightFootDirection = 0.0f;
    bool _hasRaisedLeftFoot = false;
    bool _hasRaisedRightFoot = false;
    float _feetLevel = 0.14f;
    float _horizontalAngleDiff = 0.0f;
    float _currentAnimatedAngle = 0.0f;
    float _stepCursor = 0.0f;
    float _currentStep = 0.0f;
    float _minAnimatedStep = 20.0f;
    float _maxAnimatedStep = 90.0f;
    float _stepDuration = 0.15f;
    bool _isCrouching = false;
    bool _isClimbing = false;
    bool _isVaulting = false;
    float _climbTime = 0.0f;
    float _climbHeight = 0.0f;
    bool _isPerformingCustomAction = false;

    // Hits.
    bool _isGettingHit = false;
    float _getHitWait = 0.0f;
    float _lastHitReactionTime = -1000.0f;
    /// The IK hit reaction: the body leans from the hit's direction for a while.
    struct IKHitReaction {
        glm::vec3 direction{0.0f};
        float weight = 0.0f;
        float duration = 0.0f;
        float start = -1000.0f;
    } _ikHit;

    // Cover.
    CoverState _cover;
    CoverSearch _coverSearch;
    CoverAimState _coverAim;
    ComponentHandle<game::Cover> _potentialCover;
    game::Cover* _lastNotifiedCover = nullptr;
    float _coverTime = 0.0f;
    float _coverUpdateTimer = 0.0f;
    glm::vec3 _lastKnownPosition{0.0f};
    bool _isAimingThroughCoverPlane = false;
    bool _hasCrouchCover = false;
    glm::vec3 _crouchCoverPosition{0.0f};
    glm::vec3 _coverOffset{0.0f};
    glm::vec3 _coverOffsetSide{0.0f};
    glm::vec3 _coverOffsetBack{0.0f};
    CoverOffsetState _sideOffset = CoverOffsetState::None;
    CoverOffsetState _backOffset = CoverOffsetState::None;
    glm::vec3 _coverOffsetSideTarget{0.0f};
    glm::vec3 _coverOffsetBackTarget{0.0f};
    glm::vec3 _initialOffsetPosition{0.0f};
    float lastCoverOffsetTime = -1000.0f;
    float maxSideOffset = 1.0f;
    bool _coverOffsetSideIsRight = false;
    bool _canAimInThisOffsetAnimationOrIsAtTheEndOfIt = false;
    bool _hasCoverPlaneAngle = false;
    float _coverPlaneAngle = 0.0f;
    bool _needToEnterCoverByWalkingToIt = false;
    bool _delayedCoverUpdate = false;

    // Weapons and aim.
    WeaponDescription _equippedWeapon;
    WeaponDescription _equippingWeapon;
    WeaponEquipState _weaponEquipState = WeaponEquipState::Unequipped;
    bool _isUnequippedButGoingToGrab = false;
    float _weaponGrabTimer = 0.0f;
    float _reloadTime = 0.0f;
    float _reloadEndTime = 1.0f;
    float _armAimIntensity = 0.0f;
    float _lastArmAimTargetIntensity = 0.0f;
    bool _dontChangeArmAimingJustYet = false;
    bool _hasBeganThrowAnimation = false;
    float _throwAngle = 0.0f;
    glm::vec3 _throwTarget{0.0f};
    glm::vec3 _throwVelocity{0.0f};
    glm::vec3 _throwOrigin{0.0f};
    engine::Handle<engine::Node> _leftGrenade;
    engine::Handle<engine::Node> _rightGrenade;
    float _postFireAimWait = 0.0f;
    float _postPumpDelay = 0.0f;
    bool _willPerformPump = false;
    bool _willReloadAfterPump = false;
    float _pumpWait = 0.0f;
    bool _isPumping = false;
    bool _isLoadingMagazine = false;
    bool _isLoadingBullet = false;
    bool _keepZoomingAndPotentiallyReloading = false;
    bool _wasAimingGun = false;
    bool _isWeaponBlocked = false;
    float _verticalRecoil = 0.0f;
    float _horizontalRecoil = 0.0f;
    float _aimTimer = 0.0f;
    bool _isMirrored = false;
    bool _isGrenadeTakenOut = false;
    bool _isThrowing = false;
    bool _hasThrown = false;
    bool _isGoingToThrowLeft = false;
    float _throwBodyAngle = 0.0f;
    float _immediateBodyValue = 0.0f;
};

}  // namespace game
