#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/ComponentHandle.h"
#include "game/actors/ThirdPersonCamera.h"

namespace engine {
class Node;
}  // namespace engine

namespace game {

class CharacterInventory;
class CharacterMotor;
class Cover;
class ThirdPersonController;

/// A key-bound action of keyboard play: when its key goes down the character's object gets the message
/// `Message` (when not empty) and the message "OnCustomAction" with `Name`.
struct CustomAction {
    engine::KeyCode Key = engine::KeyCode::None;
    std::string Message;
    std::string Name;
};

/// The player's input: it turns the battle HUD's touch controls into the frame input of the player's
/// controller, which drives the motor. It owns three decisions of the player's own: the aim angles a drag
/// adds to the camera's look, the automatic fire of the weapon in hand while the fire area is held and
/// the crosshair rests on something hostile, and the runs from cover point to cover point along the
/// zone's player covers (the player never steers freely).
///
/// The HUD calls `UpdateAimAngles` with drag deltas and sets `IsFireReady` and `IsSignLookAround`; the
/// actor forwards the weapon switch, reload, fire cancel, cover switch and resurrection; the motor's
/// cover listeners call `OnEnterCover` and `OnLeaveCover`. Its frame update runs the camera, target,
/// movement, reload, attack, grenade, crouch and cover steps in that order, then the controller's step
/// (which waits for this call) and the scope overlay step. A steady frame allocates nothing.
///
/// Weapon switching goes through the occupied inventory slots in slot order from the weapon in hand (the
/// one in hand or being taken out), wrapping to the first; with a single weapon a switch puts it away and
/// the next takes it again. A cover index outside the zone's player covers is refused with a warning.
///
/// Template fields (component "ThirdPersonInput"; a wrong-typed one keeps its default with a warning
/// naming it): FastMovement (false: keyboard "Run" sprints instead of running), WalkWhenZooming (true:
/// keyboard movement walks while zooming), CameraOverride (path of a third-person camera used instead of
/// the main camera's), HorizontalRotateSpeed, VerticalRotateSpeed, ZoomRotateMultiplier,
/// RotateWhenUnlocked, DoubleTapDelay (kept, not read), CustomActions (list of {"Key": key name,
/// "Message": text, "Name": text}; an entry that is not an object or names no key is skipped with a
/// warning), Disabler (path of an object: while it exists and is active the input does nothing).
class ThirdPersonInput : public engine::ComponentOf<ThirdPersonInput>, public ICharacterCoverListener {
public:
    /// Seconds out of cover, standing still, before the player is sent back to its cover point.
    static constexpr float ReturnToCoverDelay = 1.0f;
    /// Capacity of the aim ray's hit buffer.
    static constexpr int AimHitCapacity = 32;

    // --- template fields -------------------------------------------------------------------------------

    bool FastMovement = false;
    bool WalkWhenZooming = true;
    engine::Handle<ThirdPersonCamera> CameraOverride;
    float HorizontalRotateSpeed = 1.0f;
    float VerticalRotateSpeed = 1.0f;
    float ZoomRotateMultiplier = 1.0f;
    bool RotateWhenUnlocked = false;
    float DoubleTapDelay = 0.3f;
    std::vector<CustomAction> CustomActions;
    engine::Handle<engine::Node> Disabler;

    // --- state -----------------------------------------------------------------------------------------

    /// A run to a cover point is under way (from SwitchCover until the motor enters cover).
    bool IsCoverSwitching = false;
    /// Accumulated aim angles of the player's drags in degrees: x pitch (positive looks down), y yaw, z 0.
    /// The camera adds them to its look, zeroes them when it resets and eases them to 0 on a run.
    glm::vec3 FireAngles{0.0f};
    /// Kept, not read.
    glm::vec3 MinFireAngles{0.0f};
    glm::vec3 MaxFireAngles{0.0f};
    /// The player holds a fire or aim area of the HUD.
    bool IsFireReady = false;
    /// IsFireReady as it was at the end of the last frame update.
    bool lastFireReady = false;
    /// Look-around mode: the crosshair is hidden and the look pad does not fire.
    bool IsSignLookAround = false;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;

    /// The camera in use: CameraOverride when set, else the third-person camera of the scene's main
    /// camera (looked up again only when the main camera changes), or none.
    ThirdPersonCamera* Camera();

    // --- what the HUD calls ----------------------------------------------------------------------------

    /// Turns the aim by a drag of deltaMove screen pixels (x right, y up) with the look tuning, the
    /// camera's field of view and the screen's shape, within the camera state's angle limits. Nothing
    /// happens while the character runs to a cover point.
    void UpdateAimAngles(glm::vec2 deltaMove);

    // --- what the actor and the motor call -------------------------------------------------------------

    /// Runs to the zone's player cover point of that index (the actor has set its CurrentCoverIndex and
    /// IsMoveToNextCover). An index outside the zone's player covers does nothing but warn.
    void SwitchCover(int coverIdx);
    /// Reloads the gun in hand.
    void InputReload();
    /// Takes the next occupied slot's weapon in hand (see the class comment); a grenade in hand is put away
    /// first.
    void SwitchWeapon();
    /// Drops the fire, the scope and the grenade.
    void CancelFire();
    /// The character came back to life: no run, no fire, no look-around.
    void OnResurrect();
    void OnEnterCover(Cover* cover) override;
    void OnLeaveCover() override;

    // --- the frame's steps (in the order the frame update runs them) -----------------------------------

    void UpdateCamera();
    void UpdateTarget();
    void UpdateMovement();
    void UpdateReload();
    void UpdateAttack();
    void UpdateGrenade() {}
    void UpdateCrouching() {}
    void UpdateCover();

    // --- keyboard steps the frame update does not run --------------------------------------------------

    void UpdateCustomActions();
    void UpdateClimbing();
    void UpdateJumping();
    void UpdateRolling();
    void UpdateWeapons();

    /// Seconds spent out of cover standing still (toward the return to the cover point).
    float LostCoverTime() const { return _lastLostCoverTime; }

private:
    bool disabled() const;
    /// The nearest scene hit on the way from the camera to target, or target.
    glm::vec3 closestStaticHit(glm::vec3 from, glm::vec3 target) const;
    /// Clears the current aim and raises "EventOnExitAim".
    void exitAim();
    glm::vec3 getMovementDirection(glm::vec3 local);
    void roll(glm::vec3 direction);
    bool setFireInputUnlessOnRelease();

    ComponentHandle<CharacterMotor> _motor;
    ComponentHandle<ThirdPersonController> _controller;
    ComponentHandle<CharacterInventory> _inventory;
    engine::Handle<engine::Node> _cachedCameraOwner;
    ComponentHandle<ThirdPersonCamera> _cachedCamera;

    float _timeW = 0.0f, _timeA = 0.0f, _timeS = 0.0f, _timeD = 0.0f;
    float _leftMoveIntensity = 1.0f;
    float _rightMoveIntensity = 1.0f;
    float _backMoveIntensity = 1.0f;
    float _frontMoveIntensity = 1.0f;
    float _lastLostCoverTime = 0.0f;
    float _lastRollTapTime = -1000.0f;

    mutable std::array<engine::RaycastHit, AimHitCapacity> _hits{};
};

}  // namespace game
