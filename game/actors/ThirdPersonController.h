#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "game/actors/CharacterMotorTypes.h"
#include "game/actors/ComponentHandle.h"
#include "game/actors/WeaponDescription.h"

namespace engine {
class Node;
class Template;
}  // namespace engine

namespace game {

class Actor;
class BaseGun;
class CharacterMotor;
class Cover;

/// The player's controller, between the player input (`ThirdPersonInput`) and the character motor. Each
/// frame it reads what the input and the camera wrote into its inputs, keeps a small mode machine
/// (Default, Cover, Sprint, Aim, Grenade, Melee, Pump) and issues the motor's one-frame wishes of the mode:
/// body and aim targets, aim, fire, zoom and scope, the grenade's previews and throw, reload, equip and
/// cover. It also runs the battle HUD's scope overlay: fading it in while fire is held on a target with a
/// scoped weapon, and firing once when the finger is lifted.
///
/// A mode change runs the step again at once. The changes one step may make are bounded: a template whose
/// `PumpSustain` is 0 or less would otherwise go round Aim, Pump and Default for ever while fire is held
/// (Aim fires and enters Pump, Pump ends at once, Default aims again); past the bound the step ends there
/// with a warning naming the modes it went through (once until a step ends normally again).
///
/// It runs only when the player input calls `ManualUpdate` (the input sets `WaitForUpdateCall` when it is
/// created); without that flag its own late update runs the step. A steady step allocates nothing.
///
/// Template fields (component "ThirdPersonController"; a wrong-typed one keeps its default with a warning
/// naming it):
///   AutoTakeCover (true: search and take cover by itself), CoverEnterDelay (0.1 s a potential cover must be
///   known before it is taken, >= 0), AlwaysAim (false: aim whenever grounded with a gun out of cover and not
///   sprinting), AimWhenWalking (false: aim after NoAimSustain seconds of movement), CrouchNearCovers
///   (false), ImmediateTurns (true: allow the motor's immediate turns when aiming or throwing), MeleeRadius
///   (3, units), MinMeleeDistance (1.5, units), AimSustain (1 s aiming lasts after a shot or a zoom),
///   NoAimSustain (0.3 s of movement before aiming), PumpSustain (0.6 s the pump mode lasts; 0 or less ends
///   it at once), CancelHurt (true: acting cancels and briefly prevents the hurt reaction),
///   ThrowAngleOffset (15 degrees added to the vertical throw angle), MaxThrowAngle (45 degrees, its cap),
///   PostLandAimDelay (0.2 s after landing before aiming), ArmLiftDelay (not read), ExplosionPreview and
///   PathPreview (resource paths of the grenade's explosion marker and path line; a missing one shows
///   nothing; the path line's `LineRenderer`, when it has one, takes the path).
class ThirdPersonController : public engine::ComponentOf<ThirdPersonController> {
public:
    /// The controller's modes.
    enum class Mode : int { Default = 0, Cover = 1, Sprint = 2, Aim = 3, Grenade = 4, Melee = 5, Pump = 6 };

    /// Mode changes one step may make before it ends with a warning.
    static constexpr int MaxModeChangesPerStep = 8;
    /// Capacity of the grenade path buffer.
    static constexpr int GrenadePathCapacity = 128;

    // --- template fields -----------------------------------------------------------------------------

    bool AutoTakeCover = true;
    float CoverEnterDelay = 0.1f;
    bool AlwaysAim = false;
    bool AimWhenWalking = false;
    bool CrouchNearCovers = false;
    bool ImmediateTurns = true;
    float MeleeRadius = 3.0f;
    float MinMeleeDistance = 1.5f;
    float AimSustain = 1.0f;
    float NoAimSustain = 0.3f;
    float PumpSustain = 0.6f;
    bool CancelHurt = true;
    float ThrowAngleOffset = 15.0f;
    float MaxThrowAngle = 45.0f;
    float PostLandAimDelay = 0.2f;
    float ArmLiftDelay = 0.0f;
    std::shared_ptr<const engine::Template> ExplosionPreview;
    std::shared_ptr<const engine::Template> PathPreview;
    /// The scope overlay, taken from the battle HUD at creation (none without a HUD).
    engine::Handle<engine::Image> Scope;

    // --- inputs (written by the player input and the camera every frame) -----------------------------

    bool FireInput = false;
    bool ZoomInput = false;
    bool ScopeInput = false;
    bool BlockInput = false;
    /// The fire area was released (guns that fire on release).
    bool FireUpInput = false;
    glm::vec3 BodyTargetInput{0.0f};
    glm::vec3 AimTargetInput{0.0f};
    float GrenadeHorizontalAngleInput = 0.0f;
    float GrenadeVerticalAngleInput = 0.0f;
    CharacterMovement MovementInput;
    /// Only the player input's `ManualUpdate` call runs the step.
    bool WaitForUpdateCall = false;

    // --- state read by the camera and the HUD --------------------------------------------------------

    /// The scene object under the crosshair, or none.
    engine::Handle<engine::Node> CurrentAimedObject;
    /// The scope overlay's timer.
    float CurrentScopeDuration = 0.0f;
    /// The overlay is fading in for a held fire.
    bool isAimScoping = false;
    /// A shot or reload happened; cleared when the overlay closes.
    bool isScopeClose = false;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// The frame step. True when it ran to the end or the battle is suspended; false when it stopped at
    /// the bound of mode changes.
    bool ManualUpdate();
    /// The scope overlay step, called by the player input right after ManualUpdate.
    void UpdateScoping(bool fireReady);

    /// Clears the motor's fire and hold-fire wishes.
    void InputCancelFire();
    /// Closes the scope: ScopeInput, FireInput and FireUpInput off, the overlay timer 0 and hidden.
    void InputCancelScope();
    /// Reload wish; the overlay closes after it.
    void InputReload();
    void InputTakeGrenade() { _wantsToTakeGrenade = true; }
    void InputCancelGrenade() { _wantsToCancelGrenade = true; }
    void InputTakeCover() { _wantsToTakeCover = true; }
    void InputJump() { _wantsToJump = true; }
    void InputJump(float angle);
    void InputUnequip() { _wantsToUnequip = true; }
    void InputEquip(const WeaponDescription& weapon);
    void InputCrouch() { _wantsToCrouch = true; }
    void InputThrowGrenade() { _wantsToThrowGrenade = true; }
    void InputAim() { _wantsToAim = true; }
    void InputMelee() { _wantsToHit = true; }
    void InputRoll(float angle);
    void InputClimbOrVault(Cover* cover);

    // --- queries -------------------------------------------------------------------------------------

    Mode CurrentMode() const { return _mode; }
    /// The active weapon's gun has scope data, automatic scoping is on and the scope mode is Scope or the
    /// gun scopes by itself.
    bool CouldScope() const;
    /// Looking through the scope: a gun that scopes by itself (or the scope wish while zooming), CouldScope,
    /// the scoped weapon ready and the mode Aim, Cover or Pump.
    bool IsScoping() const;
    /// Zooming as told to the motor, alive, in Aim or Pump mode, in a state the camera may aim from.
    bool IsZooming() const;
    bool IsMelee() const { return _mode == Mode::Melee; }
    /// The active gun fires when the fire area is released (false without a gun).
    bool FireOnKeyUp() const;
    /// The motor of the player actor's current aim actor, or null; setting it stores the motor's actor.
    CharacterMotor* CurrentAimMotor() const;
    void SetCurrentAimMotor(CharacterMotor* motor);
    Actor* MeleeTarget() const { return _meleeTarget.Get(); }

    /// The last grenade path planned (Grenade mode), its point count, and the previews made for it.
    const std::array<glm::vec3, GrenadePathCapacity>& GrenadePathPoints() const { return _grenadePath; }
    int GrenadePathLength() const { return _hasGrenadePath ? _grenadePathLength : 0; }
    engine::Node* ExplosionPreviewObject() const { return _explosionPreview.Get(); }
    engine::Node* PathPreviewObject() const { return _pathPreview.Get(); }

private:
    enum class Check {
        Reload,
        Unzoom,
        Zoom,
        Equipment,
        Jump,
        Roll,
        ClimbOrVault,
        Cover,
        Grenade,
        Crouch,
        Melee,
    };

    /// One pass of the mode step: false when the mode changed (the caller runs the step again).
    bool step(float dt);
    bool transition(Mode mode);
    bool stepDefault(float dt);
    bool stepCover(float dt);
    bool stepSprint(float dt);
    bool stepAim(float dt);
    bool stepGrenade(float dt);
    bool stepMelee(float dt);
    bool stepPump(float dt);
    void checks(std::initializer_list<Check> list, float dt);
    void check(Check which, float dt);
    void cancelHurt();
    void clearWishes();

    bool updateIsAiming(float dt);
    bool isSprinting() const;
    bool updateIsMelee();
    bool isCameraAimable() const;
    BaseGun* activeGun() const;

    void planGrenade();
    void destroyPreviews();
    void showScope(float alpha);
    void closeScope();

    ComponentHandle<Actor> _actor;
    ComponentHandle<CharacterMotor> _motor;
    Mode _mode = Mode::Default;

    bool _wantsToThrowGrenade = false;
    bool _wantsToAim = false;
    bool _wantsToHit = false;
    bool _wantsToRoll = false;
    bool _wantsToReload = false;
    bool _wantsToUnequip = false;
    bool _hasEquipWish = false;
    WeaponDescription _wantsToEquip;
    bool _wantsToTakeGrenade = false;
    bool _wantsToCancelGrenade = false;
    bool _wantsToCrouch = false;
    bool _wantsToTakeCover = false;
    bool _wantsToJump = false;
    Cover* _wantsToClimbOrVault = nullptr;
    bool _isZooming = false;
    bool _isScoping = false;
    float _rollAngle = 0.0f;
    float _jumpAngle = 0.0f;
    bool _hasJumpAngle = false;

    float _coverDelayWait = 0.0f;
    float _aimSustain = 0.0f;
    float _noAimSustain = 0.0f;
    float _postSprintNoAutoAim = 0.0f;
    float _postLandWait = 0.0f;
    float _pumpSustain = 0.0f;

    engine::Handle<engine::Node> _explosionPreview;
    engine::Handle<engine::Node> _pathPreview;
    std::array<glm::vec3, GrenadePathCapacity> _grenadePath{};
    int _grenadePathLength = 0;
    bool _hasGrenadePath = false;
    ComponentHandle<Actor> _meleeTarget;

    // The modes one step went through (for the warning past the bound), and whether it was said.
    std::array<Mode, MaxModeChangesPerStep + 1> _stepModes{};
    bool _warnedModeLoop = false;
};

}  // namespace game
