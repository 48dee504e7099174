/*
 * Places a camera behind a character, picks its framing from what the character is doing, and
 * works out the point the player aims at. `Update` advances the shake and the mirroring and asks
 * the motor to call back, and `UpdateForCharacterMotor` then does the main work once the motor has
 * moved. That pass places the camera from the blended pivot and offset first, then chooses a
 * `CameraState` and blends toward it, so a new framing shows from the next pass on. `LateUpdate`
 * runs the pass itself when no callback is pending, then eases the angles and hands the field of
 * view to the engine camera. A cutscene bypasses all of this.
 */
#include "game/actors/ThirdPersonCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonController.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/Cover.h"
#include "game/combat/BaseGun.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/ScopeInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {
namespace {

using engine::Mathf;
using engine::Quat;

constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);
constexpr glm::vec3 kForward(0.0f, 0.0f, 1.0f);

// The main menu's centred-crosshair option; the profile's own while no menu exists (a battle alone).
bool CenteredCrosshair() {
    return GameMenu::Instance ? GameMenu::Instance->IsCenterCrosshair() : UserData::IsCenterCrosshair;
}

// Yaw of a direction in degrees, 0 along +Z, positive toward +X.
float YawOf(glm::vec3 direction) {
    return std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
}

}  // namespace

ThirdPersonCamera::ThirdPersonCamera() = default;

// --- template -------------------------------------------------------------------------------------------

void ThirdPersonCamera::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "AvoidObstacles", AvoidObstacles);
    FieldReader::Read(fields, "IgnoreObstaclesWhenZooming", IgnoreObstaclesWhenZooming);
    // The value is read into a local so that a rejected one leaves `Zoom` untouched. A value that
    // is not a number fails both comparisons and is rejected too.
    float zoom = Zoom;
    if (FieldReader::Read(fields, "Zoom", zoom)) {
        if (zoom >= 0.0f && zoom < 180.0f)
            Zoom = zoom;
        else
            engine::Log::Warning(
                "Field 'Zoom' of 'ThirdPersonCamera'{} must lie from 0 up to 180 degrees, not {}; it "
                "keeps its default",
                FieldReader::CurrentSource().empty()
                    ? std::string()
                    : " in '" + std::string(FieldReader::CurrentSource()) + "'",
                zoom);
    }
    FieldReader::Read(fields, "ShakingAffectsAim", ShakingAffectsAim);
    FieldReader::Read(fields, "AskForSmoothRotations", AskForSmoothRotations);
    if (fields.is_object()) {
        auto states = fields.find("States");
        if (states != fields.end() && !states->is_null()) States.Load(*states);
    }
}

// --- reads ----------------------------------------------------------------------------------------------

ThirdPersonCamera* ThirdPersonCamera::Main() {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera || !camera->GetNode()) return nullptr;
    // The engine camera may sit on a child node, as `Awake` also allows for, so the search goes up
    // through its parents.
    return camera->GetNode()->GetComponentInParent<ThirdPersonCamera>();
}

float ThirdPersonCamera::CurrentFOV() const {
    engine::Camera* camera = _camera.Get();
    return camera ? camera->GetProjection().fieldOfView : 0.0f;
}

engine::Camera* ThirdPersonCamera::SceneCamera() const {
    return _camera.Get();
}

float ThirdPersonCamera::ShakeOffset() const {
    // This reports the swing being aimed for, not the eased `_shake` that is applied to the view.
    return std::max(std::abs(_shakeTarget.x), std::abs(_shakeTarget.y));
}

// --- shake ----------------------------------------------------------------------------------------------

void ThirdPersonCamera::Shake(float intensity, float time) {
    // Time left and duration start equal, so the fading ratio in `Update` begins at 1. Clearing
    // the target restarts the swing from rest, and a new shake replaces a running one rather than
    // adding to it.
    _shakeTime = _shakeDuration = time;
    _shakeIntensity = intensity;
    _shakeTarget = glm::vec3(0.0f);
}

void ThirdPersonCamera::Shake(glm::vec3 position, float intensity, float time) {
    ThirdPersonCamera* camera = Main();
    if (!camera) return;
    const engine::Node* eye = engine::Camera::Main()->GetNode();
    // The lower bound of 0.1 caps the strength for a shake right at the eye.
    const float distance = std::max(glm::distance(eye->Position(), position), 0.1f);
    const float scaled = 10.0f * distance;
    // This comes to intensity / distance squared. An intensity of 4 gives 0.16 at distance 5 and
    // 0.0064 at distance 25, which falls below the threshold and is dropped.
    const float shake = intensity * 100.0f / (scaled * scaled);
    // A non-finite position or intensity compares false here and shakes nothing.
    if (shake > 0.01f) camera->Shake(shake, time);
}

void ThirdPersonCamera::Shake(const CharacterMotor* motor, float intensity, float time) {
    ThirdPersonCamera* camera = Main();
    // Only the character the main camera follows can shake it this way; calls for others do
    // nothing.
    if (camera && motor && camera->Target.Get() == motor) camera->Shake(intensity, time);
}

// --- creation and the frame ---------------------------------------------------------------------------

void ThirdPersonCamera::Awake() {
    engine::Node* node = GetNode();
    _camera = node->GetComponentInChildren<engine::Camera>(true);
    _offset = States.Default.Offset;
    const glm::vec3 euler = Quat::ToEuler(node->Rotation());
    // Current and wanted yaw start equal so that the view does not swing on its first frames.
    Horizontal = HorizontalTarget = euler.y;
    // The pitch is brought into the range around 0: an Euler angle of 350 becomes -10, which
    // limits and blends can work with.
    Vertical = Mathf::DeltaAngle(0.0f, euler.x);
    if (engine::Camera* camera = _camera.Get()) camera->depthTextureMode |= engine::DepthTextureDepth;
    _stateFOV = States.Default.FOV;
    _stateNearClip = States.Default.NearClip;
    // `chooseState` may hand the last state back unchanged and the caller looks it up in `States`
    // without a test, so it must point to a real state from the start.
    lastState = &CameraStates::Default;
    _stateName = _lastStateName = "Default";
}

void ThirdPersonCamera::refreshTarget() {
    // The component lookup runs only when the followed character changes.
    if (_cachedMotor == Target) return;
    _cachedMotor = Target;
    CharacterMotor* motor = Target.Get();
    _controller = motor ? motor->GetNode()->GetComponent<ThirdPersonController>() : nullptr;
}

ThirdPersonController* ThirdPersonCamera::controller() const {
    // After a change of `Target` this answers null until `refreshTarget` has run, so the
    // controller of the former character is never used for the new one.
    return _cachedMotor == Target ? _controller.Get() : nullptr;
}

ThirdPersonInput* ThirdPersonCamera::input() {
    Actor* actor = TargetActor();
    return actor ? actor->Input.Get() : nullptr;
}

BaseGun* ThirdPersonCamera::gun() const {
    CharacterMotor* motor = Target.Get();
    return motor ? motor->EquippedWeapon().Gun() : nullptr;
}

bool ThirdPersonCamera::motorAims() const {
    const CharacterMotor* motor = Target.Get();
    return motor && (motor->IsAiming() || motor->WasAimingGun() || motor->IsHoldAiming());
}

bool ThirdPersonCamera::hasAimTarget() const {
    const ThirdPersonController* c = controller();
    if (!c) return false;
    const CharacterMotor* aimed = c->CurrentAimMotor();
    // A motor counts only while it lives, while an aimed object counts as soon as it is set.
    return (aimed && aimed->IsAlive) || c->CurrentAimedObject;
}

bool ThirdPersonCamera::isZooming() const {
    const ThirdPersonController* c = controller();
    return c && c->IsZooming();
}

bool ThirdPersonCamera::isScoping() const {
    const ThirdPersonController* c = controller();
    return c && c->IsScoping();
}

void ThirdPersonCamera::Update() {
    const GameWorld* world = GameWorld::Instance;
    // The pause comes before the base update, so shake, mirroring and the callback request all
    // stand still.
    if ((world && world->IsSuspended) || IsCutsceneRunning) return;
    BaseCamera::Update();
    refreshTarget();
    const float dt = engine::Time::DeltaTime();

    if (_shakeTime > 0.0f) {
        _shake = Mathf::ExpEase(_shake, _shakeTarget, 20.0f, dt);
        // A new swing is drawn once the view has come within 1 of the present one, which turns the
        // shake into a chain of random swings.
        if (glm::distance(_shake, _shakeTarget) < 1.0f) {
            // The duration cannot be 0 here, since it started equal to the time left, which is
            // above 0. The square makes the shake die off early: with half the time left the swing
            // has a quarter of the full intensity.
            const float left = _shakeTime / _shakeDuration;
            glm::vec3 target = engine::Random::OnUnitSphere() * (left * left * _shakeIntensity);
            // Only x (pitch) and y (yaw) are applied to the view, so z is cleared to keep it out
            // of the distance test above.
            target.z = 0.0f;
            _shakeTarget = target;
        }
        _shakeTime -= dt;
    } else {
        _shake = Mathf::ExpEase(_shake, glm::vec3(0.0f), 10.0f, dt);
    }

    CharacterMotor* motor = Target.Get();
    if (motor && controller()) {
        // Only tall cover can switch the mirror on. Elsewhere an existing mirror lasts as long as
        // the motor wants it, and while zooming it is left as it is so that the view does not
        // change shoulders.
        if (motor->IsInTallCover())
            _isMirrored = motor->IsByAnOpenLeftCorner();
        else if (!isZooming())
            _isMirrored = _isMirrored && motor->WantsToKeepMirror();
        if (_isMirrored) motor->InputMirror();
    }

    if (motor) {
        // The flag is raised before the request, because the callback itself clears it. While it
        // is still up in `LateUpdate`, the motor has yet to call and the pass is left to it.
        _hasAskedForCallback = true;
        motor->AskForLateUpdate(this);
    } else {
        _hasAskedForCallback = false;
    }
}

void ThirdPersonCamera::LateUpdate() {
    if (IsCutsceneRunning) {
        if (engine::Node* target = CutsceneTarget.Get()) GetNode()->LookAt(target->Position());
        return;
    }
    // Also when the motor called back already this frame: the update cleared the flag.
    if (!_hasAskedForCallback) UpdateForCharacterMotor();

    if (GameWorld* world = GameWorld::Instance) world->UpdateCrossHair(AimPosition, _crosshairAlpha);
    if (ThirdPersonInput* in = input()) {
        HorizontalOffset = in->FireAngles.y;
        VerticalOffset = in->FireAngles.x;
    }
    const float dt = engine::Time::DeltaTime();
    // The angle blend takes the short way round, so going from 350 to 10 turns 20 degrees and not
    // 340. The two patches below move by a fixed share per call instead of by frame time.
    Horizontal = Mathf::LerpAngle(Horizontal, HorizontalTarget, changeDurationSpeed * dt);
    HorizontalPatch = Mathf::LerpAngle(HorizontalPatch, HorizontalPatchTarget, changeDurationFrame);
    VerticalPatch = Mathf::LerpAngle(VerticalPatch, VerticalPatchTarget, changeDurationFrame);
    ResetDuration = std::max(0.0f, ResetDuration - dt);
    // Only the engine camera gets the adapted angle. `currentFieldOfView` stays unadapted, because
    // the blends and drag limits build on it and would otherwise adapt it again each frame.
    if (engine::Camera* camera = _camera.Get())
        camera->fieldOfView = GameHelper::AdaptiveFov(currentFieldOfView);
}

// --- the main update ------------------------------------------------------------------------------------

void ThirdPersonCamera::UpdateForCharacterMotor() {
    _hasAskedForCallback = false;
    refreshTarget();
    CharacterMotor* motor = Target.Get();
    if (!motor) return;
    const float dt = engine::Time::DeltaTime();
    ThirdPersonController* c = controller();
    BaseGun* held = gun();
    engine::Node* motorNode = motor->GetNode();
    const GameWorld* world = GameWorld::Instance;

    // 1. Corner aim is possible at an open corner of a cover kind that allows it.
    bool couldCornerAim = false;
    // Standing still is needed to begin with. Once a corner was usable, small movements no longer
    // end it as long as the character stays in cover near the open side.
    if ((_couldCornerAim || !motor->IsMoving()) && motor->IsInCover()) {
        const game::Cover* cover = motor->Cover();
        const bool kindAllows = motor->IsInTallCover() ? motor->CoverSettings.CanUseTallCorners
                                                       : motor->CoverSettings.CanUseLowCorners;
        couldCornerAim = kindAllows && cover &&
                         ((motor->IsNearLeftCorner() && cover->OpenLeft) ||
                          (motor->IsNearRightCorner() && cover->OpenRight));
    }
    _couldCornerAim = couldCornerAim;

    // 2. Scope data of the gun held.
    currentScopeInfo.reset();
    if (held && held->ScopeId >= 1) {
        auto found = StaticDatas::ScopeInfos.find(held->ScopeId);
        if (found != StaticDatas::ScopeInfos.end()) currentScopeInfo = found->second;
        // The gun receives the result also when its id has no entry, so it does not keep scope
        // data from an earlier lookup.
        held->ScopeInfo = currentScopeInfo;
    }

    // 3.
    if (!motor->IsMovingToCoverOffset() && !motor->IsInCoverOffset()) exitZoom = false;

    // 4. Automatic zoom while firing a scoped gun.
    const bool aims = motorAims();
    // Firing a scoped gun while aiming switches the zoom on once the aim has lasted a moment. As
    // soon as one of the conditions fails, the second branch ends the zoom, whoever had set it.
    // `exitZoom` then keeps the zoom's blend rate in use until the character is out of its cover
    // offset.
    if (c) {
        if (UserData::IsAutoScope && c->FireInput && currentScopeInfo && !motor->IsDualWielding && aims) {
            if (!c->ZoomInput && motor->CurrentAimDuration > 0.0f) {
                c->ZoomInput = true;
                exitZoom = false;
            }
        } else if (c->ZoomInput) {
            c->ZoomInput = false;
            exitZoom = true;
            IsZoomLocked = false;
        }
    }

    // 5. Corner shift: the followed point stays at the cover while the character steps out at a corner.
    const bool standingLeft = motor->IsStandingLeftInCover();
    if ((standingLeft && motor->IsByAnOpenLeftCorner()) ||
        (!standingLeft && motor->IsByAnOpenRightCorner())) {
        _motorOffsetIntensity = Mathf::ExpEase(_motorOffsetIntensity, 1.0f, changeDurationFrame, dt);
        // The offset leads from the character to the nearest cover point, so adding it to the
        // character's position keeps the pivot at the cover. The growing intensity makes the shift
        // set in gently.
        _motorOffset = Mathf::Lerp(_motorOffset, motor->ClosestCoverPosition() - motorNode->Position(),
                                   _motorOffsetIntensity);
    } else if (world && GameHelper::GameTime() - world->ZoneCompleteTime < 1.5f) {
        // Within 1.5 seconds of a completed zone the shift fades through two chained blends, its
        // strength and then the offset itself. In the last branch it is dropped with a plain ease.
        _motorOffsetIntensity = Mathf::Lerp(_motorOffsetIntensity, 0.0f, changeDurationSpeed * dt);
        _motorOffset =
            Mathf::Lerp(_motorOffset, glm::vec3(0.0f), _motorOffsetIntensity * changeDurationSpeed * dt);
    } else {
        _motorOffsetIntensity = 0.0f;
        _motorOffset = Mathf::ExpEase(_motorOffset, glm::vec3(0.0f), changeDurationFrame, dt);
    }

    // 6. Place the camera with the pivot and offset of the previous update.
    _motorPosition = motorNode->Position() + _motorOffset;
    _motorRotation = motorNode->Rotation();
    UpdatePosition(dt);

    // 7. At a corner once the character stands still there; a short delay after it leaves.
    if (_couldCornerAim) {
        // The delay lets a character return to the corner within 0.2 seconds, about 12 frames at
        // 60 a second, without having to stand still again. `chooseState` asks for both flags, so
        // the corner framing itself ends as soon as `_couldCornerAim` does.
        if (motor->IsMoving()) {
            _cornerDelay = std::min(_cornerDelay + dt, 0.2f);
        } else {
            _cornerDelay = 0.2f;
            _isByCorner = true;
        }
    } else {
        _cornerDelay -= dt;
        if (_cornerDelay <= 0.0f) {
            _cornerDelay = 0.0f;
            _isByCorner = false;
        }
    }

    // 8. The state.
    float crosshair = 0.0f;
    float weight = 1.0f;
    // The choice reads the old `lastState` before it is replaced here. `crosshair` and `weight`
    // are filled in by the call.
    lastState = chooseState(crosshair, weight);
    const CameraState& state = States.*lastState;
    for (const auto& entry : CameraStates::Entries())
        if (entry.State == lastState) _stateName = entry.Name;

    // 9. Mirror and pivot.
    glm::vec3 offset = state.Offset;
    Pivot pivotKind = state.Pivot;
    glm::vec3 constantPivot = state.ConstantPivot;
    // A state either brings its own mirrored values or is flipped: the shoulders swap and both x
    // values change sign. An offset of 0.4 to the right becomes 0.4 to the left, while height and
    // distance stay.
    if (_isMirrored) {
        if (state.CustomMirror) {
            offset = state.MirrorOffset;
            pivotKind = state.MirrorPivot;
            constantPivot = state.MirrorConstantPivot;
        } else {
            if (pivotKind == Pivot::rightShoulder)
                pivotKind = Pivot::leftShoulder;
            else if (pivotKind == Pivot::leftShoulder)
                pivotKind = Pivot::rightShoulder;
            offset.x = -offset.x;
            constantPivot.x = -constantPivot.x;
        }
    }
    glm::vec3 pivot = constantPivot;
    if (pivotKind != Pivot::constant) {
        // The standing shoulder height applies to an upright character outside low cover, and in
        // low cover only while it aims over the cover, when it has risen.
        const bool standing = (!motor->IsCrouching() && !motor->IsInLowCover()) ||
                              (motor->IsInLowCover() && motor->IsAimingThroughCoverPlane());
        pivot = standing ? motor->ShoulderSettings.Standing : motor->ShoulderSettings.Crouching;
        // The shoulder settings describe the right side, so the left one is their mirror image.
        if (pivotKind == Pivot::leftShoulder) pivot.x = -pivot.x;
    }

    // 10. The field of view wanted.
    float fov = state.FOV;
    // Scope data replaces the state's angle outright. Without it the view narrows by `Zoom`, so a
    // state of 60 with a `Zoom` of 10 gives 50. Scoping counts only once the scope is up or its
    // timer runs; otherwise a plain zoom decides.
    if (held && c) {
        if (c->IsScoping() && (c->ScopeInput || c->CurrentScopeDuration > 0.0f))
            fov = currentScopeInfo ? currentScopeInfo->Fov : state.FOV - Zoom;
        else if (c->IsZooming())
            fov = currentScopeInfo ? currentScopeInfo->Fov : state.FOV - Zoom;
    }

    // 11. Through the scope the character is hidden.
    const bool scoped = c && c->ScopeInput;
    if (scoped) {
        // The call is repeated if something has made the character visible again while the scope
        // is up.
        if (!lastScopeInput || !motor->IsInvisible) motor->OnInvisible();
        lastScopeInput = true;
    } else if (lastScopeInput && !(motor->IsInTallCover() && !motor->IsMovingToCoverOffset())) {
        // The flag stays up while the character rests in tall cover, so it reappears only when it
        // moves toward the cover offset or is no longer in tall cover.
        lastScopeInput = false;
        motor->OnVisible();
    }

    // 12.
    _stateFOV = fov;
    _stateNearClip = state.NearClip;
    _lastStateName = _stateName;

    // 13 to 16. The blends.
    if (c && c->IsScoping() && !c->ScopeInput && c->CurrentScopeDuration > 0.0f && hasAimTarget()) {
        // The scope fades out: only the field of view follows, slowly.
        currentFieldOfView = Mathf::Lerp(currentFieldOfView, fov, dt);
    } else {
        // This overrides what the state asked for: the crosshair fades out through the scope and
        // during a weapon change.
        if (scoped || motor->IsChangingWeapon()) crosshair = 0.0f;
        float crosshairRate = changeDurationFrame;
        if (scoped || _wasScoped) {
            // This step comes on top of the plain one below. Going in and out of the scope
            // therefore takes a triple and a single step in one pass, any other change two single
            // ones.
            currentFieldOfView = Mathf::ExpEase(currentFieldOfView, fov, 3.0f * changeDurationFrame, dt);
            crosshairRate = 1.0f;
        } else {
            currentFieldOfView = Mathf::ExpEase(currentFieldOfView, fov, changeDurationFrame, dt);
        }
        currentFieldOfView = Mathf::ExpEase(currentFieldOfView, fov, changeDurationFrame, dt);

        // The blend starts from the camera's own near plane, so no separate running value has to
        // be kept in step with it.
        if (engine::Camera* camera = _camera.Get())
            camera->nearClipPlane =
                Mathf::ExpEase(camera->GetProjection().nearClipPlane, _stateNearClip, 10.0f, dt);
        _wasScoped = scoped;

        // A follow of 1 makes the camera turn with the whole drag, which holds the aim in the
        // middle of the screen. A smaller share lets the aim wander off the middle.
        _cameraFollowVelocity = CenteredCrosshair() ? glm::vec2(1.0f) : state.FollowVelocity;
        _crosshairAlpha = Mathf::ExpEase(_crosshairAlpha, crosshair, crosshairRate, dt);
        _orientation = Mathf::ExpEase(_orientation, state.Orientation, changeDurationFrame, dt);
        _pivot = pivot;
        _offset = offset;

        if (!(c && c->ZoomInput) && !exitZoom) {
            // A weight below 1 slows this blend: the Aim state passes 0.5 and settles at half the
            // pace. The zoom branch ignores the weight.
            const float t = weight * changeDurationSpeed * dt;
            _currentPivot = Mathf::Lerp(_currentPivot, _pivot, t);
            _currentOffset = Mathf::Lerp(_currentOffset, _offset, t);
        } else {
            _currentPivot = Mathf::ExpEase(_currentPivot, _pivot, changeZoomFrame, dt);
            _currentOffset = Mathf::ExpEase(_currentOffset, _offset, changeZoomFrame, dt);
        }
    }

    // 17. How far the player may drag: the view follows part of a drag, so the limits keep the aim point
    // inside the screen.
    const float half = currentFieldOfView * 0.5f;
    const glm::vec2 follow = _cameraFollowVelocity;
    // Of a drag of D degrees the camera follows D x follow, and the aim moves D x (1 - follow)
    // away from the middle, which must stay within half the view. With a view of 60 degrees and a
    // follow of 0.5 the limit is 30 / 0.5 = 60 degrees. At a follow of 1 the aim never leaves the
    // middle, so only the state's limits count and the division by 0 is avoided.
    if (1.0f - follow.x > 0.0f) {
        MinAngle.x = std::max(-half / (1.0f - follow.x), state.MinAngle.x);
        MaxAngle.x = std::min(half / (1.0f - follow.x), state.MaxAngle.x);
    } else {
        MinAngle.x = state.MinAngle.x;
        MaxAngle.x = state.MaxAngle.x;
    }
    const engine::Camera* camera = _camera.Get();
    // Without an engine camera the screen's own proportions are used, with the height held at 1 or
    // more for the division.
    const float aspect = camera ? camera->Aspect()
                                : static_cast<float>(engine::Screen::Width()) /
                                      static_cast<float>(std::max(1, engine::Screen::Height()));
    // The sideways half angle is scaled in proportion to the aspect: 30 degrees at 16:9 count as
    // about 53.
    const float halfYaw = half * aspect;
    if (1.0f - follow.y > 0.0f) {
        MinAngle.y = std::max(-halfYaw / (1.0f - follow.y), state.MinAngle.y);
        MaxAngle.y = std::min(halfYaw / (1.0f - follow.y), state.MaxAngle.y);
    } else {
        MinAngle.y = state.MinAngle.y;
        MaxAngle.y = state.MaxAngle.y;
    }

    // 18. Running between covers: turn toward the run, let the drag go.
    ThirdPersonInput* in = input();
    if (in && motor->IsMoving() && !motor->IsInCover()) {
        const Actor* actor = TargetActor();
        // On the way to the next cover the view turns along the movement. Otherwise the line from
        // the camera to the character is used, which lets the view trail behind it.
        glm::vec3 direction = actor && actor->IsMoveToNextCover
                                  ? motor->MovementDirection()
                                  : motorNode->Position() - GetNode()->Position();
        direction.y = 0.0f;
        // A direction with no length on the ground has no yaw, for instance with the camera
        // straight above the character, so the old target is kept.
        if (glm::dot(direction, direction) > 1e-8f)
            HorizontalTarget =
                Mathf::LerpAngle(HorizontalTarget, YawOf(direction), weight * changeDurationSpeed * dt);
        in->FireAngles = Mathf::Lerp(in->FireAngles, glm::vec3(0.0f), changeDurationSpeed * dt);
    }

    // 19.
    if (isZooming() && AskForSmoothRotations) motor->InputSmoothRotation();
    motor->InputPreciseHands();
}

float ThirdPersonCamera::crosshairForCoverState() const {
    const BaseGun* held = gun();
    const ThirdPersonController* c = controller();
    // A sniper gun shows no crosshair in cover unless the controller says that it could scope.
    if (held && held->Type == WeaponType::Sniper && !(c && c->CouldScope())) return 0.0f;
    return 1.0f;
}

// The tests run from the strongest claim to the weakest, and the first match wins: death, melee,
// climbing, then out of cover, corner, tall cover and low cover. The caller has made sure that
// there is a target. Besides choosing, this may switch the controller's scope input on, so it must
// run once per pass and before that input is read for hiding and blending.
CameraState CameraStates::*ThirdPersonCamera::chooseState(float& crosshair, float& weight) {
    using S = CameraState CameraStates::*;
    const CharacterMotor* motor = Target.Get();
    ThirdPersonController* c = controller();
    const bool aims = motorAims();
    S state = lastState;
    crosshair = 0.0f;
    weight = 1.0f;

    if (!motor->IsAlive) return &CameraStates::Dead;
    if (c && c->IsMelee()) return &CameraStates::Melee;
    if (motor->IsClimbing()) return &CameraStates::Climb;

    if (!motor->IsInCover()) {
        if (motor->IsCrouching()) {
            crosshair = aims ? 1.0f : 0.0f;
            return &CameraStates::Crouch;
        }
        if (aims) {
            crosshair = 1.0f;
            weight = 0.5f;
            return &CameraStates::Aim;
        }
        // A character that neither crouches nor aims keeps the framing it had, so walking out of
        // cover does not change the view until another state claims it.
        return state ? state : &CameraStates::Default;
    }

    const bool scopeTimerRuns = c && c->CurrentScopeDuration > 0.0f;
    if (_couldCornerAim && _isByCorner) {
        // While the scope is being raised the framing holds still. With a target and more than
        // 0.35 on the scope timer the scope input is switched on, once; from the next pass on the
        // state just chosen comes back through `return state`.
        if (c && c->IsScoping() && (scopeTimerRuns || aims)) {
            crosshair = 1.0f;
            if (hasAimTarget() && c->CurrentScopeDuration > 0.35f && !c->ScopeInput) {
                c->ScopeInput = true;
                return &CameraStates::CornerScope;
            }
            return state;
        }
        // The aiming states apply once the character has stepped out of the cover or is on its
        // way. Before that the plain corner framing below is used.
        if ((motor->IsInCoverOffset() || motor->IsMovingToCoverOffset()) && aims) {
            // The crosshair is still 0 from the start of the method, so it fades out in this zoom.
            if (c && c->ZoomInput) return &CameraStates::TallCornerZoom;
            crosshair = crosshairForCoverState();
            return &CameraStates::CornerAim;
        }
        crosshair = crosshairForCoverState();
        return &CameraStates::Corner;
    }

    if (motor->IsInTallCover()) {
        crosshair = 1.0f;
        const game::Cover* cover = motor->Cover();
        // The yaw decides whether the player looks toward the back of the cover, which has its own
        // framing. Without a cover object the normal one is used.
        return cover && cover->IsBack(Horizontal + _horizontalDifference, 0.0f) ? &CameraStates::TallCoverBack
                                                                                : &CameraStates::TallCover;
    }

    // A grenade in hand comes before scoping and aiming in low cover.
    if (motor->HasGrenadeInHand()) return &CameraStates::LowCoverGrenade;
    if (c && c->IsScoping() && (scopeTimerRuns || aims)) {
        // This is the same one-time switch as at a corner, with the low cover's scope framing.
        if (hasAimTarget() && c->CurrentScopeDuration > 0.35f && !c->ScopeInput) {
            c->ScopeInput = true;
            return &CameraStates::LowCoverScope;
        }
        return state;
    }
    if (aims) {
        if (isZooming()) return &CameraStates::LowCornerZoom;
        crosshair = crosshairForCoverState();
        return &CameraStates::LowCoverAim;
    }
    crosshair = crosshairForCoverState();
    return &CameraStates::LowCover;
}

// --- placing the camera ----------------------------------------------------------------------------------

glm::vec3 ThirdPersonCamera::viewPosition(glm::quat rotation) const {
    // The pivot turns with the character, the offset with the view. Looking around therefore
    // swings the camera about the pivot without moving the pivot itself.
    return _motorPosition + _motorRotation * _currentPivot + rotation * _currentOffset;
}

glm::vec3 ThirdPersonCamera::shakeDirection(glm::vec3 direction, glm::quat rotation) const {
    const glm::vec3 right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up = rotation * kUp;
    // Both turns use the axes of the unshaken view: first up or down about its right, then
    // sideways about its up.
    return Quat::AngleAxis(_shake.y, up) * (Quat::AngleAxis(_shake.x, right) * direction);
}

void ThirdPersonCamera::UpdatePosition(float dt) {
    CharacterMotor* motor = Target.Get();
    const ThirdPersonController* c = controller();
    const BaseGun* held = gun();
    engine::Node* node = GetNode();

    const engine::Node* scope = held ? held->Scope.Get() : nullptr;
    if (c && c->ZoomInput && motor->CurrentAimDuration > 0.0f &&
        (motor->IsInCoverOffset() || motor->IsInLowCover()) && currentScopeInfo &&
        currentScopeInfo->Mode != ScopeMode::Scope && !exitZoom && scope && motorAims()) {
        // Locked onto the sight: the camera sits at the scope and looks at the motor's aim target.
        const glm::vec3 target = scope->Position() + scope->Rotation() * currentScopeInfo->AimOffset;
        const float rate = currentScopeInfo->LockSpeed * changeDurationFrame;
        const glm::vec3 position = Mathf::ExpEase(node->Position(), target, rate, dt);
        glm::quat rotation = node->Rotation();
        const glm::vec3 look = motor->AimTarget() - position;
        // With the aim target at the camera itself there is no direction to look in, so the old
        // rotation stays.
        if (glm::dot(look, look) > 1e-8f)
            rotation = Mathf::ExpEase(rotation, Quat::LookRotation(look), rate, dt);
        node->SetPositionAndRotation(position, rotation);
        IsZoomLocked = true;
        // Leaving here skips the orbit and the obstacle push. `_obstacleFix` keeps its value and
        // goes on easing from there after the lock ends.
        return;
    }

    IsZoomLocked = false;
    // Only the followed share of the drag turns the camera: a drag of 10 degrees at a follow of
    // 0.4 adds 4. `CalculateAimTarget` uses the whole drag, and the difference is how far the aim
    // sits from the middle.
    const float yaw =
        Horizontal + HorizontalPatch + HorizontalRecoil + HorizontalOffset * _cameraFollowVelocity.y;
    // A positive pitch looks down, so taking the recoil away kicks the view upward.
    const float pitch = VerticalPatch + Vertical - VerticalRecoil + VerticalOffset * _cameraFollowVelocity.x;
    const glm::quat rotation = Quat::Euler(pitch, yaw, 0.0f);
    glm::vec3 position = viewPosition(rotation);
    // The point looked at is fixed before the obstacle push. The pushed camera then turns back
    // toward this same point, and the view does not slide sideways along a wall.
    const glm::vec3 target = position + rotation * kForward * AimDistance;
    GetObstacleFix(position, dt);
    position += _obstacleFix;
    glm::vec3 direction = target - position;
    if (ShakingAffectsAim) direction = shakeDirection(direction, rotation);
    node->SetPositionAndRotation(position, Quat::LookRotation(direction));
}

void ThirdPersonCamera::GetObstacleFix(glm::vec3 cameraPosition, float dt) {
    const ThirdPersonController* c = controller();
    // Without a controller the present push is kept, neither renewed nor faded.
    if (!c) return;
    CharacterMotor* motor = Target.Get();
    const bool scopeMode = currentScopeInfo && currentScopeInfo->Mode == ScopeMode::Scope;
    if ((scopeMode && c->ScopeInput) || c->IsScoping()) {
        // Through the scope the character draws on the scope layer and scenery does not push.
        motor->InputLayer(Layers::Get().ScopeLayerMask);
        _obstacleFix = Mathf::ExpEase(_obstacleFix, glm::vec3(0.0f), 20.0f, dt);
        return;
    }
    // Placement runs before the blends of the same pass, so clearing this here puts the field of
    // view back on its plain blend, unless the scope input is on by then.
    _wasScoped = false;
    glm::vec3 fix(0.0f);
    if (AvoidObstacles && !(IgnoreObstaclesWhenZooming && isZooming())) {
        const glm::vec3 head = _motorPosition + kUp * motor->DefaultHeight();
        fix = obstaclePush(head, cameraPosition);
    }
    // The push is eased both ways, so the camera glides in front of an obstacle and back again
    // rather than jumping.
    _obstacleFix = Mathf::ExpEase(_obstacleFix, fix, 6.0f, dt);
}

// Five rays from the head to the camera (the centre line and four parallel ones 0.1 off it); the push
// is the deepest intrusion of scenery, back along the line toward the head.
glm::vec3 ThirdPersonCamera::obstaclePush(glm::vec3 head, glm::vec3 cameraPosition) {
    const glm::vec3 line = cameraPosition - head;
    const float length = glm::length(line);
    // A camera at the head gives no direction to cast along. Written this way, the test also
    // catches a length that is not a number.
    if (!(length > 1e-4f)) return glm::vec3(0.0f);
    const glm::vec3 direction = line / length;
    // The cross product below vanishes for parallel vectors, so a nearly vertical line takes the
    // forward axis instead of up.
    const glm::vec3 axis = std::abs(glm::dot(direction, kUp)) > 0.99f ? kForward : kUp;
    const glm::vec3 side = glm::normalize(glm::cross(direction, axis)) * 0.1f;
    const glm::vec3 across = glm::normalize(glm::cross(side, direction)) * 0.1f;
    const glm::vec3 starts[5] = {head, head + side, head - side, head + across, head - across};
    const engine::Node* own = Target.Get()->GetNode();
    const uint32_t mask = static_cast<uint32_t>(Layers::Get().SceneLayerMasks);
    float push = 0.0f;
    for (const glm::vec3& start : starts) {
        const int count = engine::Physics::RaycastNonAlloc(start, direction, _hits, length, mask,
                                                           engine::QueryTriggers::Ignore);
        for (int i = 0; i < count; ++i) {
            const engine::Node* hit = _hits[static_cast<size_t>(i)].GetNode();
            // Colliders below the character's own node do not push the camera away from it.
            if (hit && own && hit->IsChildOf(*own)) continue;
            // The push is the part of the line behind the hit. On a line of 4 with a hit at 3 it
            // is 1, which puts the camera at the hit's distance. The largest of the five rays
            // wins.
            push = std::max(push, length - _hits[static_cast<size_t>(i)].distance);
            // One hit per ray is used, the first that is not the character's own, which relies on
            // the hits coming nearest first.
            break;
        }
    }
    return -direction * push;
}

// --- aim and reset ---------------------------------------------------------------------------------------

glm::vec3 ThirdPersonCamera::CalculateAimTarget() {
    // The aim takes the full drag and leaves out patches and recoil, so those move the picture
    // without moving the aim point.
    const glm::quat rotation = Quat::Euler(Vertical + VerticalOffset, Horizontal + HorizontalOffset, 0.0f);
    const glm::vec3 position = viewPosition(rotation) + _obstacleFix;
    glm::vec3 direction = rotation * kForward * AimDistance;
    if (ShakingAffectsAim) {
        // Zoom-locked on a sight, the aim reaches as much further as the scope shakes harder.
        if (IsZoomLocked && currentScopeInfo && currentScopeInfo->ShakeForce > 0.0f)
            direction *= currentScopeInfo->ShakeForce;
        direction = shakeDirection(direction, rotation);
    }
    // The position the aim starts from is kept for readers of `AimCameraPosition`; it includes the
    // obstacle push.
    AimCameraPosition = position;
    return position + direction;
}

void ThirdPersonCamera::Reset() {
    if (!GameWorld::IsRunning()) return;
    HorizontalPatch = HorizontalPatchTarget = VerticalPatch = VerticalPatchTarget = 0.0f;
    HorizontalOffset = VerticalOffset = 0.0f;
    if (ThirdPersonInput* in = input()) in->FireAngles = glm::vec3(0.0f);
    // The wanted yaw is used instead of the current one, so the aim already lies where the view
    // will come to rest.
    const glm::quat rotation = Quat::Euler(Vertical, HorizontalTarget, 0.0f);
    const glm::vec3 target = viewPosition(rotation) + rotation * kForward * AimDistance;
    // All three points are set together, so nothing that compares or blends them sees a jump from
    // the old aim.
    AimPosition = AimTargetPosition = lastAimTargetPosition = target;
    ResetDuration = 2.0f;
}

}  // namespace game
