#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "engine/physics/RaycastHit.h"
#include "game/actors/BaseCamera.h"
#include "game/actors/CameraStates.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Camera;
}

namespace game {

class BaseGun;
class CharacterMotor;
class ScopeInfo;
class ThirdPersonController;
class ThirdPersonInput;

/// The battle camera: it follows the player's motor from over the shoulder. Each update it picks one of
/// eighteen looks (`CameraStates`) from what the character does (standing, aiming, crouching, each kind of
/// cover and corner, zoom, scope, climb, melee, death), blends pivot, offset, field of view, near clip and
/// crosshair alpha toward it, keeps the camera in front of scenery, adds the player's drag offsets and a
/// shake, and places the HUD crosshair on the aim point. For scoped guns it decides when the player's
/// controller zooms and when it looks through the scope, and locks the view onto the gun's sight when the
/// scope asks for it. Values ease as a + (b - a) x clamp01(1 - exp(-2 r dt)) (`Mathf::ExpEase`); a blend
/// "at speed s" is a linear interpolation by s x dt.
///
/// Order within a frame: the frame update asks the motor for a call after its late update; the motor calls
/// `UpdateForCharacterMotor` at the end of it; the camera's own late update then places the crosshair,
/// copies the drag offsets and sets the field of view (running `UpdateForCharacterMotor` itself when the
/// motor did not call). The camera finds the motor's controller and actor when its target changes; nothing
/// is searched in a frame, and a steady frame allocates nothing.
///
/// The engine camera is the first `engine::Camera` among the children (the template's child tagged
/// "MainCamera"); a camera object without one still follows, and only the field of view and near clip are
/// not applied.
///
/// Known limits: the motor keeps no vault position, so a vault keeps the character's own height; the
/// guns have no zoom of their own, so a scope without scope data narrows the view by `Zoom`; the object
/// fader and the cutscene mode are kept for templates (nothing sets a cutscene).
///
/// Template fields (component "ThirdPersonCamera"; a missing key keeps the default, a wrong-typed one keeps
/// it with a warning naming the field): AvoidObstacles (true: pull the camera in front of scenery),
/// IgnoreObstaclesWhenZooming (true), Zoom (10: degrees taken off a state's field of view when zooming
/// without scope data, from 0 up to 180), ShakingAffectsAim (true: the shake turns the aim point too),
/// AskForSmoothRotations (true: the motor turns smoothly while zooming), States (see `CameraStates`).
class ThirdPersonCamera : public engine::ComponentOf<ThirdPersonCamera, BaseCamera> {
public:
    /// How far along the view the aim point lies: the reach of the player's aim, and where a motor's aim
    /// target starts (100 units ahead).
    static constexpr float AimDistance = 100.0f;

    ThirdPersonCamera();

    // --- template fields ------------------------------------------------------------------------------

    bool AvoidObstacles = true;
    bool IgnoreObstaclesWhenZooming = true;
    float Zoom = 10.0f;
    bool ShakingAffectsAim = true;
    bool AskForSmoothRotations = true;
    CameraStates States = CameraStates::GetDefault();

    // --- view state -------------------------------------------------------------------------------------

    /// Current yaw and pitch of the view (degrees).
    float Horizontal = 0.0f;
    float Vertical = 0.0f;
    /// Recoil angles added to the view (nothing sets them).
    float VerticalRecoil = 0.0f;
    float HorizontalRecoil = 0.0f;
    /// The player's drag offsets, copied from the input's `FireAngles` each late update.
    float VerticalOffset = 0.0f;
    float HorizontalOffset = 0.0f;
    /// Seconds left of a reset blend (counts down to 0).
    float ResetDuration = 0.0f;
    /// The yaw the view turns toward.
    float HorizontalTarget = 0.0f;
    /// Extra yaw and pitch moved toward their targets (nothing sets the targets).
    float HorizontalPatch = 0.0f;
    float HorizontalPatchTarget = 0.0f;
    float VerticalPatch = 0.0f;
    float VerticalPatchTarget = 0.0f;
    /// Cutscene mode: the camera only looks at the target (nothing sets them).
    bool IsCutsceneRunning = false;
    engine::Handle<engine::Node> CutsceneTarget;
    /// The aim point kept by the last reset.
    glm::vec3 lastAimTargetPosition{0.0f};
    /// Smoothing rate of state blends.
    float changeDurationFrame = 10.0f;
    /// Smoothing rate of pivot and offset while zooming.
    float changeZoomFrame = 10.0f;
    /// Linear blend speed of the yaw, the corner shift and the pivot and offset.
    float changeDurationSpeed = 3.0f;
    /// The point the crosshair shows (written by the player's input).
    glm::vec3 AimTargetPosition{0.0f};
    glm::vec3 AimPosition{0.0f};
    /// The view is locked onto the gun's sight this update.
    bool IsZoomLocked = false;
    /// Camera position of the last aim calculation.
    glm::vec3 AimCameraPosition{0.0f};
    /// The blended field of view before it is adapted to the screen.
    float currentFieldOfView = 60.0f;
    /// Scope data of the gun held (none without).
    std::shared_ptr<const game::ScopeInfo> currentScopeInfo;
    /// A zoom has just ended and the camera is returning.
    bool exitZoom = false;
    /// The scope view was on in the previous update.
    bool lastScopeInput = false;
    /// Limits of the player's drag offsets for the current state (x pitch, y yaw).
    glm::vec2 MinAngle{-45.0f, -65.0f};
    glm::vec2 MaxAngle{45.0f, 65.0f};

    // --- reads ------------------------------------------------------------------------------------------

    /// The third-person camera of the scene's main camera (on the main camera's object or above it), or
    /// none.
    static ThirdPersonCamera* Main();
    /// The engine camera's field of view (0 without one).
    float CurrentFOV() const;
    /// The engine camera (none without one).
    engine::Camera* SceneCamera() const;
    float StateFOV() const { return _stateFOV; }
    /// The name of the state chosen last.
    std::string_view State() const { return _stateName; }
    float CrosshairAlpha() const { return _crosshairAlpha; }
    /// The larger of the shake target's |x| and |y|.
    float ShakeOffset() const;
    /// The intensity of the shake started last.
    float ShakeIntensity() const { return _shakeIntensity; }
    /// The current shake angles (x about the view's right axis, y about its up axis; degrees).
    glm::vec3 CurrentShake() const { return _shake; }
    /// The pull toward the character that keeps the camera in front of scenery.
    glm::vec3 ObstacleFix() const { return _obstacleFix; }

    // --- operations -------------------------------------------------------------------------------------

    /// Starts a shake of that intensity lasting that many seconds.
    void Shake(float intensity, float time);
    /// Shakes the main camera for something at a position: intensity x 100 / (10 d)^2 with d the distance
    /// to the camera (at least 0.1), when that exceeds 0.01. Explosions call it with 500 and 1.
    static void Shake(glm::vec3 position, float intensity, float time);
    /// Shakes the main camera only when it follows that motor.
    static void Shake(const CharacterMotor* motor, float intensity, float time);
    /// The point the view (with the full drag offsets, the obstacle fix and the shake) aims at; notes the
    /// camera position in `AimCameraPosition`. Called by the player's input every frame.
    glm::vec3 CalculateAimTarget();
    /// While a battle runs: patches and drag offsets back to 0 (the input's too), the aim points set along
    /// the target yaw, and a 2 s reset blend. Called by the player's input when it enters cover.
    void Reset();

    /// The camera's main update (the motor calls it after its late update).
    void UpdateForCharacterMotor() override;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    /// Refreshes what is cached of the target (its controller) when the target is another one.
    void refreshTarget();
    ThirdPersonController* controller() const;
    ThirdPersonInput* input();
    BaseGun* gun() const;
    /// The motor aims (its aim survives the end of its late update) or holds aim.
    bool motorAims() const;
    /// The controller has a living aim motor or an aimed object.
    bool hasAimTarget() const;
    bool isZooming() const;
    bool isScoping() const;
    CameraState CameraStates::*chooseState(float& crosshair, float& weight);
    float crosshairForCoverState() const;
    void UpdatePosition(float dt);
    void GetObstacleFix(glm::vec3 cameraPosition, float dt);
    glm::vec3 obstaclePush(glm::vec3 head, glm::vec3 cameraPosition);
    glm::vec3 viewPosition(glm::quat rotation) const;
    glm::vec3 shakeDirection(glm::vec3 direction, glm::quat rotation) const;

    // Found at creation and on a target change.
    ComponentHandle<engine::Camera> _camera;
    ComponentHandle<ThirdPersonController> _controller;
    ComponentHandle<CharacterMotor> _cachedMotor;

    glm::vec3 _pivot{0.0f};
    glm::vec3 _offset{0.0f};
    glm::vec3 _currentPivot{0.0f};
    glm::vec3 _currentOffset{0.0f};
    glm::vec2 _cameraFollowVelocity{0.3f, 0.35f};
    glm::vec3 _orientation{0.0f};
    float _crosshairAlpha = 0.0f;
    glm::vec3 _motorPosition{0.0f};
    glm::quat _motorRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _motorOffset{0.0f};
    float _motorOffsetIntensity = 0.0f;
    glm::vec3 _obstacleFix{0.0f};
    float _stateFOV = 60.0f;
    float _stateNearClip = 0.5f;
    bool _hasAskedForCallback = false;
    bool _wasScoped = false;
    bool _wasAiming = false;
    bool _isByCorner = false;
    float _cornerDelay = 0.0f;
    bool _isMirrored = false;
    bool _couldCornerAim = false;
    std::string_view _stateName;
    std::string_view _lastStateName;
    /// The state chosen last (none before the first choice); a member pointer, so a copy reads its own.
    CameraState CameraStates::*lastState = nullptr;
    float _shakeTime = 0.0f;
    float _shakeDuration = 0.0f;
    float _shakeIntensity = 0.0f;
    glm::vec3 _shake{0.0f};
    glm::vec3 _shakeTarget{0.0f};
    /// Added to the yaw of the tall-cover back test (nothing sets it).
    float _horizontalDifference = 0.0f;
    /// The obstacle rays' hits (reused, so the rays allocate nothing).
    std::array<engine::RaycastHit, 16> _hits{};
};

}  // namespace game
