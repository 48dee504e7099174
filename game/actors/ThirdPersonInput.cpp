/*
 * Turns touch flags, axes and buttons into input values on the character's controller, motor and
 * camera, and hands over weapon and cover changes. Update runs the steps in a fixed order: the aim
 * point comes first because the movement direction is derived from it, then movement, attack and
 * the return to cover, and only then does the controller act on what was written. IsFireReady is
 * compared with lastFireReady, its value from the previous frame, to find the moment the finger
 * lifts. IsCoverSwitching links the actor's calls to the frame steps: SwitchCover sets it,
 * OnEnterCover and OnResurrect clear it, and attack and the return to cover wait meanwhile.
 */
#include "game/actors/ThirdPersonInput.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CoverState.h"
#include "game/actors/SettingUtils.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/actors/ThirdPersonController.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Cover.h"
#include "game/combat/BaseGun.h"
#include "game/combat/CharacterInventory.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/StaticDatas.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

using engine::Mathf;

constexpr float kMoveIntensityRate = 4.0f;
constexpr float kFreeMoveProbe = 0.5f;
constexpr float kFreeMoveHeight = 0.5f;

// Can be null, so callers test the result before using it.
GameWorld* World() {
    return GameWorld::Instance;
}

/// Yaw in degrees of a direction: 0 along +Z, positive toward +X.
float YawOf(glm::vec3 direction) {
    // With x as the first argument, (0, 0, 1) gives 0 and (1, 0, 0) gives 90; the height is
    // ignored.
    return std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
}

/// The local direction (x right, z forward) turned by yaw degrees about world up.
glm::vec3 TurnByYaw(glm::vec3 local, float degrees) {
    // Same turning sense as YawOf: forward (0, 0, 1) turned by 90 has c = 0 and s = 1 and becomes
    // (1, 0, 0), whose yaw is 90.
    const float radians = degrees * Mathf::Deg2Rad;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return glm::vec3(local.x * c + local.z * s, local.y, -local.x * s + local.z * c);
}

// An absent, null or mistyped list leaves the actions as they were; a real list replaces them, so
// an empty one removes them all.
void ReadCustomActions(const nlohmann::json& fields, std::vector<CustomAction>& actions) {
    if (!fields.is_object()) return;
    auto it = fields.find("CustomActions");
    if (it == fields.end() || it->is_null()) return;
    if (!it->is_array()) {
        engine::Log::Warning("Field 'CustomActions' of 'ThirdPersonInput' is not a list; no custom actions");
        return;
    }
    // Cleared only after the type checks, so a malformed field cannot wipe the existing actions.
    actions.clear();
    for (const nlohmann::json& entry : *it) {
        const auto key = entry.is_object() ? entry.find("Key") : entry.end();
        std::optional<engine::KeyCode> code;
        if (entry.is_object() && key != entry.end() && key->is_string())
            code = engine::KeyCodeFromName(key->get_ref<const std::string&>());
        // Covers an entry that is no object, a missing or non-text Key and a key name that is not
        // known; the remaining entries are still read.
        if (!code) {
            engine::Log::Warning(
                "An entry of 'CustomActions' of 'ThirdPersonInput' is not an object naming a key; it is "
                "skipped");
            continue;
        }
        CustomAction action;
        action.Key = *code;
        engine::FieldReader::Read(entry, "Message", action.Message);
        engine::FieldReader::Read(entry, "Name", action.Name);
        actions.push_back(std::move(action));
    }
}

}  // namespace

void ThirdPersonInput::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "FastMovement", FastMovement);
    FieldReader::Read(fields, "WalkWhenZooming", WalkWhenZooming);
    FieldReader::Read(fields, "CameraOverride", CameraOverride);
    FieldReader::Read(fields, "HorizontalRotateSpeed", HorizontalRotateSpeed);
    FieldReader::Read(fields, "VerticalRotateSpeed", VerticalRotateSpeed);
    FieldReader::Read(fields, "ZoomRotateMultiplier", ZoomRotateMultiplier);
    FieldReader::Read(fields, "RotateWhenUnlocked", RotateWhenUnlocked);
    FieldReader::Read(fields, "DoubleTapDelay", DoubleTapDelay);
    // Read separately because each entry's key name has to be resolved to a key code first.
    ReadCustomActions(fields, CustomActions);
    FieldReader::Read(fields, "Disabler", Disabler);
}

// The components are looked up once on this node and kept as handles; any of them may be absent,
// so the methods test what Get returns.
void ThirdPersonInput::Awake() {
    engine::Node* node = GetNode();
    _controller = node->GetComponent<ThirdPersonController>();
    _motor = node->GetComponent<CharacterMotor>();
    _inventory = node->GetComponent<CharacterInventory>();
    // The controller runs when this input calls it, and its first step takes cover.
    if (ThirdPersonController* controller = _controller.Get()) {
        controller->WaitForUpdateCall = true;
        controller->InputTakeCover();
    }
}

// CameraOverride wins; otherwise the camera is searched upward from the main camera's node.
// Returns null without a main camera or without a ThirdPersonCamera there.
ThirdPersonCamera* ThirdPersonInput::Camera() {
    if (ThirdPersonCamera* camera = CameraOverride.Get()) return camera;
    engine::Camera* main = engine::Camera::Main();
    engine::Node* owner = main ? main->GetNode() : nullptr;
    if (!owner) return nullptr;
    // The search is repeated only when the main camera's node changes. A search that found nothing
    // is remembered too.
    if (_cachedCameraOwner.Get() != owner) {
        _cachedCameraOwner = owner;
        _cachedCamera = owner->GetComponentInParent<ThirdPersonCamera>();
    }
    return _cachedCamera.Get();
}

// Without a Disabler node the input is enabled; with one, it is off while that node is active in
// the hierarchy.
bool ThirdPersonInput::disabled() const {
    const engine::Node* disabler = Disabler.Get();
    return disabler && disabler->ActiveInHierarchy();
}

// --- the frame update ---------------------------------------------------------------------------------

void ThirdPersonInput::Update() {
    const CharacterMotor* motor = _motor.Get();
    // Returning here also leaves lastFireReady unchanged, so a finger lifted during a pause can
    // still count as a release in the first frame afterwards.
    if (!motor || !motor->IsAlive || disabled()) return;
    if (const GameWorld* world = World(); world && (world->IsSuspended || world->IsZoneCompleted)) return;

    // UpdateTarget must precede UpdateMovement, which takes its yaw from BodyTargetInput, and
    // UpdateAttack, which may overrule the FireInput set while aiming.
    UpdateCamera();
    UpdateTarget();
    UpdateMovement();
    UpdateReload();
    UpdateAttack();
    UpdateGrenade();
    UpdateCrouching();
    UpdateCover();

    if (ThirdPersonController* controller = _controller.Get()) {
        controller->ManualUpdate();
        // Recorded only after UpdateAttack has compared the two values; recorded earlier, they
        // would be equal and no release would ever show.
        lastFireReady = IsFireReady;
        controller->UpdateScoping(IsFireReady);
    } else {
        lastFireReady = IsFireReady;
    }

    // The crosshair is hidden while IsSignLookAround is set. SetActive is called only when the
    // state has to flip.
    if (GameWorld* world = World())
        if (engine::Node* crosshair = world->CrossHairRoot.Get())
            if (crosshair->ActiveSelf() == IsSignLookAround) crosshair->SetActive(!IsSignLookAround);
}

void ThirdPersonInput::UpdateCamera() {
    CharacterMotor* motor = _motor.Get();
    if (ThirdPersonCamera* camera = Camera(); camera && motor) motor->VerticalMeleeAngle = camera->Vertical;
}

// Adds a drag to FireAngles, scaled by field of view over screen width so that a narrower view
// turns more slowly. Drags are ignored while the motor is moving.
void ThirdPersonInput::UpdateAimAngles(glm::vec2 deltaMove) {
    const CharacterMotor* motor = _motor.Get();
    if (motor && motor->IsMoving()) return;
    ThirdPersonCamera* camera = Camera();
    if (!camera) return;
    const glm::vec2 delta = SettingUtils::GetDragDelta(deltaMove);
    const float fov = camera->CurrentFOV();
    // At least 1, because both the height factor and the yaw rate divide by it.
    const int width = std::max(1, engine::Screen::Width());
    // The game is portrait: a whole-number height over width factor speeds the pitch up (a landscape
    // screen gives 0 and no pitch at all).
    const int factor = StaticDatas::IsFastVerticalAim ? engine::Screen::Height() / width : 1;
    // Degrees per pixel: a field of view of 60 on a 1080 by 2400 screen gives about 0.056. With
    // the fast vertical aim the factor is 2400 / 1080 = 2 in whole numbers, so the pitch rate is
    // about 0.111.
    const float yawRate = fov / static_cast<float>(width);
    const glm::vec2 angles =
        SettingUtils::DoDelta2Angle(delta, yawRate, static_cast<float>(factor) * yawRate);
    FireAngles += glm::vec3(-angles.x, angles.y, 0.0f);
    // std::clamp needs a lower bound no greater than the upper one. Limits of 10 and 5 are
    // therefore treated as 10 and 10, which pins the angle at the minimum.
    FireAngles.y =
        std::clamp(FireAngles.y, camera->MinAngle.y, std::max(camera->MinAngle.y, camera->MaxAngle.y));
    FireAngles.x =
        std::clamp(FireAngles.x, camera->MinAngle.x, std::max(camera->MinAngle.x, camera->MaxAngle.x));
}

// Returns the target itself when no scenery blocks the line, so callers get a usable point either
// way. Trigger colliders do not block.
glm::vec3 ThirdPersonInput::closestStaticHit(glm::vec3 from, glm::vec3 target) const {
    engine::RaycastHit hit;
    const uint32_t mask = static_cast<uint32_t>(Layers::Get().SceneLayerMasks);
    if (engine::Physics::Linecast(from, target, hit, mask, engine::QueryTriggers::Ignore)) return hit.point;
    return target;
}

// Triggers the exit event on each call, even when nothing was aimed at, so listeners must cope
// with repeats.
void ThirdPersonInput::exitAim() {
    if (ThirdPersonController* controller = _controller.Get()) {
        controller->SetCurrentAimMotor(nullptr);
        controller->CurrentAimedObject = engine::Handle<engine::Node>();
    }
    EventDispatcher::TriggerEvent(Texts::EventOnExitAim);
}

// Presses the trigger for weapons that fire while held. Weapons that fire on release are left to
// UpdateAttack, which watches for the finger lifting.
bool ThirdPersonInput::setFireInputUnlessOnRelease() {
    ThirdPersonController* controller = _controller.Get();
    if (!controller || controller->FireOnKeyUp()) return false;
    controller->FireInput = true;
    return true;
}

// Writes the aim points first and then decides whether something under the crosshair is to be
// fired at. If the controller, camera or motor is absent, the inputs keep their last values.
void ThirdPersonInput::UpdateTarget() {
    ThirdPersonController* controller = _controller.Get();
    CharacterMotor* motor = _motor.Get();
    ThirdPersonCamera* camera = Camera();
    if (!controller || !camera || !motor) return;

    // 2. Where the crosshair looks, and the first scenery on the way there.
    const glm::vec3 aimTarget = camera->CalculateAimTarget();
    const glm::vec3 cameraPosition = camera->GetNode()->Position();
    const glm::vec3 lookPoint = closestStaticHit(cameraPosition, aimTarget);

    // 3. A gun firing from the camera casts its shot along the same line.
    if (motor->IsFiringFromCamera)
        if (BaseGun* gun = motor->EquippedWeapon().Gun())
            gun->SetupRaycastThisFrame(cameraPosition, closestStaticHit(cameraPosition, aimTarget));

    // 4.
    controller->BodyTargetInput = aimTarget;
    // The aim ends at the first scenery, while the body keeps the uncut point, from which
    // getMovementDirection takes its yaw.
    controller->AimTargetInput = lookPoint;
    const glm::vec3 toTarget = aimTarget - cameraPosition;
    // When the aim point coincides with the camera there is no direction to normalise; +Z stands
    // in, giving 0 for both grenade angles.
    const float length = glm::length(toTarget);
    const glm::vec3 dir = length > 1e-6f ? toTarget / length : glm::vec3(0.0f, 0.0f, 1.0f);
    controller->GrenadeHorizontalAngleInput = YawOf(dir);
    // Rounding can push dir.y slightly past 1, for which asin returns NaN, hence the clamp. A
    // dir.y of 0.5 gives 30 degrees.
    controller->GrenadeVerticalAngleInput = std::asin(std::clamp(dir.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // Provisional: step 7 replaces AimTargetPosition with the point hit when there is something to
    // fire at.
    camera->AimTargetPosition = lookPoint;
    camera->AimPosition = lookPoint;

    // 5. No touch on the fire area, or nothing ready to fire.
    if (!IsFireReady || !(motor->IsWeaponReady() || motor->IsWeaponScopeReady())) {
        // The event goes out only if a motor was being aimed at; clearing it here keeps the
        // following idle frames silent.
        if (controller->CurrentAimMotor()) {
            controller->SetCurrentAimMotor(nullptr);
            controller->CurrentAimedObject = engine::Handle<engine::Node>();
            EventDispatcher::TriggerEvent(Texts::EventOnExitAim);
        }
        return;
    }

    // 6. What lies under the crosshair, the character itself left out.
    const Layers& layers = Layers::Get();
    const glm::vec3 toLook = lookPoint - cameraPosition;
    // The ray ends at lookPoint, so whatever stands behind the first scenery is not considered.
    const float distance = glm::length(toLook);
    const engine::RaycastHit* hit = nullptr;
    const engine::Node* self = GetNode();
    if (distance > 1e-6f) {
        const int count = engine::Physics::RaycastNonAlloc(cameraPosition, toLook / distance, _hits, distance,
                                                           static_cast<uint32_t>(layers.InputAimLayerMasks),
                                                           engine::QueryTriggers::Ignore);
        for (int i = 0; i < count; ++i) {
            const engine::Node* node = _hits[static_cast<size_t>(i)].GetNode();
            // Child nodes are skipped as well, since the character's colliders may sit below its
            // own node.
            if (node && (node == self || node->IsChildOf(*self))) continue;
            hit = &_hits[static_cast<size_t>(i)];
            break;
        }
    }
    engine::Node* hitNode = hit ? hit->GetNode() : nullptr;
    // The -1 is never turned into a mask, because fireable tests hitNode first.
    const int hitLayer = hitNode ? hitNode->Layer() : -1;
    CharacterMotor* hitMotor = nullptr;
    if (hitNode) {
        hitMotor = hitLayer == layers.CharacterLayer ? hitNode->GetComponent<CharacterMotor>() : nullptr;
        // Looks further up the hierarchy, so a hit on a part such as a force field still leads to
        // the character that owns it.
        if (!hitMotor) hitMotor = hitNode->GetComponentInParent<CharacterMotor>();
    }

    // 7. Something fire-able and not friendly: fire at it.
    const bool fireable = hitNode && (Layers::MaskOf(hitLayer) & layers.InputFireLayerMasks) != 0;
    const Actor* hitActor = hitMotor ? hitMotor->Actor() : nullptr;
    // An object without a motor may be fired at if its layer allows it. A character must also have
    // an actor in the enemy group, so a motor without an actor is not fired at.
    if (fireable && (!hitMotor || (hitActor && hitActor->GroupId == Layers::GroupEnemyId))) {
        CharacterMotor* current = controller->CurrentAimMotor();
        // A living enemy not yet aimed at becomes the current motor. One already aimed at only
        // updates the node that was hit, without a second enter event. Anything else, such as a
        // prop or a dead character newly hit, clears the motor but stays the aimed object.
        if (hitMotor && hitMotor != motor && hitMotor->IsAlive && hitMotor != current) {
            controller->SetCurrentAimMotor(hitMotor);
            controller->CurrentAimedObject = hitNode;
            // A force field is fired at without counting as aiming at its owner.
            if (hitLayer != layers.ForceFieldLayer)
                EventDispatcher::TriggerEvent(Texts::EventOnEnterAim, hitMotor);
        } else if (hitMotor && hitMotor == current) {
            controller->CurrentAimedObject = hitNode;
        } else {
            controller->SetCurrentAimMotor(nullptr);
            controller->CurrentAimedObject =
                hitNode == self ? engine::Handle<engine::Node>() : engine::Handle<engine::Node>(hitNode);
        }
        setFireInputUnlessOnRelease();
        camera->AimTargetPosition = hit->point;
        return;
    }

    // 8. Scenery, a friend or nothing: aim only.
    exitAim();
    // The trigger stays pressed while the motor is entering its side offset, even though nothing
    // is under the crosshair.
    if (motor->SideOffsetState() == CoverOffsetState::Entering) setFireInputUnlessOnRelease();
}

// Settles FireInput after UpdateTarget and turns the lifting of the finger into a release. Does
// nothing during a cover switch, so the inputs CancelFire cleared stay cleared.
void ThirdPersonInput::UpdateAttack() {
    ThirdPersonController* controller = _controller.Get();
    CharacterMotor* motor = _motor.Get();
    if (IsCoverSwitching || !controller || !motor) return;
    if (!motor->IsWeaponReady() && !motor->IsWeaponScopeReady() && !motor->HasGrenadeInHand()) return;

    const BaseGun* gun = motor->EquippedWeapon().Gun();
    const bool onRelease = controller->FireOnKeyUp();
    if (onRelease || IsFireReady) {
        // FireInput follows the finger only when the gun aims out of cover; otherwise the value
        // set by UpdateTarget is kept.
        if (gun && gun->IsAimOutOfCover) controller->FireInput = IsFireReady;
    } else {
        controller->FireInput = false;
    }

    // True for a single frame: the finger was down in the last recorded frame and is up now.
    const bool lifted = lastFireReady && !IsFireReady;
    // Once set, the release is not overwritten by later frames here; CancelFire and OnLeaveCover
    // are among the places that clear it.
    if (!controller->FireUpInput) controller->FireUpInput = lifted;

    // A weapon that fires on release must not go off while the finger is still down.
    if (onRelease && IsFireReady && motor->WantsToFire()) controller->InputCancelFire();
    if (lifted && motor->HasGrenadeInHand()) controller->InputThrowGrenade();
}

void ThirdPersonInput::UpdateReload() {
    ThirdPersonController* controller = _controller.Get();
    // GetButton is true as long as the button is held, so the request is repeated each frame.
    if (controller && engine::Input::GetButton("Reload")) controller->InputReload();
}

void ThirdPersonInput::UpdateMovement() {
    ThirdPersonController* controller = _controller.Get();
    CharacterMotor* motor = _motor.Get();
    if (!controller || !motor) return;
    const glm::vec3 local(engine::Input::GetAxis("Horizontal"), 0.0f, engine::Input::GetAxis("Vertical"));
    const glm::vec3 direction = getMovementDirection(local);
    const bool run = engine::Input::GetButton("Run");
    // Zooming with WalkWhenZooming forces 0.5. Fast movement with a gun or melee weapon gives 1,
    // or 2 when running upright. Otherwise walking is 0.5 and running 1.
    float magnitude;
    bool slowed = false;
    const WeaponDescription weapon = motor->EquippedWeapon();
    if (WalkWhenZooming && controller->ZoomInput) {
        magnitude = 0.5f;
        slowed = true;
    } else if (FastMovement && (weapon.Gun() || weapon.HasMelee())) {
        magnitude = run && !motor->IsCrouching() ? 2.0f : 1.0f;
    } else {
        magnitude = run ? 1.0f : 0.5f;
    }
    CharacterMovement movement(direction, magnitude, 0.0f);
    movement.IsSlowedDown = slowed;
    controller->MovementInput = movement;
}

// Turns key input into a world direction relative to where the body looks, shortened toward
// blocked sides. The caller must have checked that the controller and motor exist, as they are
// used here untested.
glm::vec3 ThirdPersonInput::getMovementDirection(glm::vec3 local) {
    const CharacterMotor* motor = _motor.Get();
    const ThirdPersonController* controller = _controller.Get();
    const glm::vec3 position = GetNode()->Position();
    glm::vec3 look = controller->BodyTargetInput - position;
    look.y = 0.0f;
    // Looking almost straight up or down leaves no horizontal part to take a yaw from, so the
    // motor's own angle is used.
    float yaw = glm::dot(look, look) > 1e-8f ? YawOf(look) : motor->HorizontalAngle();
    if (const Cover* cover = motor->IsInCover() ? motor->Cover() : nullptr) {
        // In cover the keys move along it or straight away from it, whichever the look is nearest to.
        const glm::vec3 forward = cover->Forward();
        if (glm::dot(look, forward) < 0.0f) {
            // Reached only when the look points away from the cover's forward. With forward +Z,
            // right +X and a look of (0.9, 0, -0.4), right scores 0.9 and back 0.4, so the keys
            // are turned by 90 degrees.
            const glm::vec3 choices[3] = {cover->Left(), cover->Right(), -forward};
            glm::vec3 best = choices[0];
            for (const glm::vec3& choice : choices)
                if (glm::dot(choice, look) > glm::dot(best, look)) best = choice;
            yaw = YawOf(best);
        }
    }

    const float dt = GameHelper::deltaTime();
    // Moves one intensity toward 1 if a short probe that way is free, otherwise toward 0, so
    // walking up to an obstacle slows down gradually. All four sides are updated each frame,
    // whichever keys are held.
    const auto ease = [&](float& intensity, glm::vec3 localDirection) {
        const bool free =
            motor->IsFreeToMove(TurnByYaw(localDirection, yaw), kFreeMoveProbe, kFreeMoveHeight);
        intensity = Mathf::MoveTowards(intensity, free ? 1.0f : 0.0f, kMoveIntensityRate * dt);
    };
    ease(_leftMoveIntensity, glm::vec3(-1.0f, 0.0f, 0.0f));
    ease(_rightMoveIntensity, glm::vec3(1.0f, 0.0f, 0.0f));
    ease(_backMoveIntensity, glm::vec3(0.0f, 0.0f, -1.0f));
    ease(_frontMoveIntensity, glm::vec3(0.0f, 0.0f, 1.0f));

    glm::vec3 limited = local;
    // The sign of the input picks the side: -1 with a left intensity of 0.4 becomes -0.4, while
    // moving right is unaffected.
    limited.x *= local.x < 0.0f ? _leftMoveIntensity : _rightMoveIntensity;
    limited.z *= local.z < 0.0f ? _backMoveIntensity : _frontMoveIntensity;
    return TurnByYaw(limited, yaw);
}

// Sends a living player who stands idle outside cover back to the current cover point after
// ReturnToCoverDelay seconds.
void ThirdPersonInput::UpdateCover() {
    const GameWorld* world = World();
    CharacterMotor* motor = _motor.Get();
    Actor* actor = motor ? motor->Actor() : nullptr;
    if (!motor || !actor || IsCoverSwitching || !motor->IsAlive || motor->IsMoving() || motor->IsInCover())
        return;
    if (world && (world->IsZoneCompleted || world->IsSceneChanging)) return;
    if (actor->IsRunElevator) return;
    // Without a cover point to return to (no zone, or a zone without player covers) the player stays.
    const int index = actor->CurrentCoverIndex;
    if (!world || index < 0 || index >= static_cast<int>(world->PlayerCovers.size()) ||
        !world->PlayerCovers[static_cast<size_t>(index)].Get())
        return;
    // Only frames that pass the checks above are counted, and the early returns do not reset the
    // sum, so idle time adds up across interruptions.
    _lastLostCoverTime += GameHelper::deltaTime();
    if (_lastLostCoverTime > ReturnToCoverDelay) {
        // Reset before the call, so a switch that fails is tried again only after another full
        // delay.
        _lastLostCoverTime = 0.0f;
        actor->OnSwitchCover(actor->CurrentCoverIndex, true);
    }
}

// --- the actor's and the motor's calls ----------------------------------------------------------------

void ThirdPersonInput::SwitchCover(int coverIdx) {
    const GameWorld* world = World();
    CharacterMotor* motor = _motor.Get();
    const int count = world ? static_cast<int>(world->PlayerCovers.size()) : 0;
    engine::Node* point = coverIdx >= 0 && coverIdx < count
                              ? world->PlayerCovers[static_cast<size_t>(coverIdx)].Get()
                              : nullptr;
    // A bad index is turned away before anything changes, so the player keeps both cover and fire
    // state.
    if (!point) {
        engine::Log::Warning(
            "ThirdPersonInput on '{}': cover index {} is not one of the zone's {} player covers; "
            "the player stays",
            GetNode()->Name(), coverIdx, count);
        return;
    }
    CancelFire();
    // Stays set until cover is entered or the player is resurrected; until then UpdateAttack and
    // UpdateCover do nothing.
    IsCoverSwitching = true;
    if (!motor) return;
    // Stored before leaving, while Cover still names the cover being left.
    motor->LastCover = motor->Cover();
    motor->InputLeaveCover();
    const glm::vec3 offset = motor->CoverLeavePosition - GetNode()->Position();
    const Actor* actor = motor->Actor();
    AIMovement* movement = AIMovement::GetMovement(actor);
    if (!movement) return;
    if (actor && actor->IsMoveToNextCover)
        movement->ToSprintTo(point->Position(), offset);
    else
        movement->ToSprintToCover(point->Position(), offset);
}

// Ends a cover switch and turns the camera to the new place. The camera's viewer is the first
// player viewer with the same name as the current cover point.
void ThirdPersonInput::OnEnterCover(Cover* cover) {
    IsCoverSwitching = false;
    CharacterMotor* motor = _motor.Get();
    if (motor) motor->NavPoints.clear();

    const GameWorld* world = World();
    const Actor* actor = motor ? motor->Actor() : nullptr;
    engine::Node* viewer = nullptr;
    if (world && actor) {
        const int index = actor->CurrentCoverIndex;
        const engine::Node* point = index >= 0 && index < static_cast<int>(world->PlayerCovers.size())
                                        ? world->PlayerCovers[static_cast<size_t>(index)].Get()
                                        : nullptr;
        if (point)
            for (const engine::Handle<engine::Node>& candidate : world->PlayerViewers)
                if (engine::Node* node = candidate.Get(); node && node->Name() == point->Name()) {
                    viewer = node;
                    break;
                }
    }
    ThirdPersonCamera* camera = Camera();
    if (!camera) return;
    // Assigned even when no viewer was found, so that of the previous cover does not linger.
    camera->Viewer = viewer;
    // The viewer's yaw takes precedence over the cover's angle; with neither, the target angle is
    // unchanged.
    if (viewer)
        camera->HorizontalTarget = engine::Quat::ToEuler(viewer->Rotation()).y;
    else if (cover)
        camera->HorizontalTarget = cover->Angle();
    // Comes last, so the reset starts from the new viewer and angle.
    camera->Reset();
}

// Drops the target and both fire inputs, so a shot begun in cover is not carried out of it. The
// exit event is sent even without a controller or camera.
void ThirdPersonInput::OnLeaveCover() {
    if (ThirdPersonController* controller = _controller.Get()) {
        controller->SetCurrentAimMotor(nullptr);
        controller->FireUpInput = false;
        controller->FireInput = false;
    }
    if (ThirdPersonCamera* camera = Camera()) camera->Viewer = engine::Handle<engine::Node>();
    EventDispatcher::TriggerEvent(Texts::EventOnExitAim);
}

void ThirdPersonInput::CancelFire() {
    if (ThirdPersonController* controller = _controller.Get()) {
        controller->InputCancelGrenade();
        controller->InputCancelFire();
        controller->InputCancelScope();
        controller->FireInput = false;
        controller->FireUpInput = false;
    }
    // Until Update records the touch again, lifting the finger does not count as a release, which
    // could otherwise fire or throw what was just cancelled.
    lastFireReady = false;
}

// Goes straight to the motor, whereas the button in UpdateReload goes through the controller.
void ThirdPersonInput::InputReload() {
    if (CharacterMotor* motor = _motor.Get()) motor->InputReload();
}

// Dying in the middle of a cover switch would otherwise leave IsCoverSwitching set and keep attack
// and the return to cover blocked.
void ThirdPersonInput::OnResurrect() {
    IsCoverSwitching = false;
    IsFireReady = false;
    IsSignLookAround = false;
}

// Cycles to the next occupied inventory slot. A grenade in preparation is cancelled first, even if
// no other weapon is found.
void ThirdPersonInput::SwitchWeapon() {
    CharacterMotor* motor = _motor.Get();
    ThirdPersonController* controller = _controller.Get();
    if (!motor || !controller) return;
    motor->InputCancelGrenade();
    CharacterInventory* inventory = _inventory.Get();
    if (!inventory) {
        controller->InputUnequip();
        return;
    }
    // The weapon in hand, or the one being taken out: none once put away.
    const WeaponDescription& inHand = motor->Weapon;
    const bool holding = motor->IsEquipped && !inHand.IsNull();
    // Below any slot number from 0 up, so with nothing in hand the search starts at the lowest
    // occupied slot.
    int current = -1;
    if (holding)
        for (const auto& [slot, weapon] : inventory->WeaponDic)
            if (!weapon.IsNull() && weapon.IsTheSame(inHand)) {
                current = slot;
                break;
            }
    // The first occupied slot after the current one in slot order, wrapping to the first; the current
    // slot itself when it is the only one (then the switch puts it away).
    int first = -1;
    int next = -1;
    // One pass finds both minimums without relying on the container's order. With slots 0, 2 and 5
    // filled, 2 leads to 5, while 5 finds no later slot and wraps to 0.
    for (const auto& [slot, weapon] : inventory->WeaponDic) {
        if (weapon.IsNull()) continue;
        if (first < 0 || slot < first) first = slot;
        if (slot > current && (next < 0 || slot < next)) next = slot;
    }
    if (next < 0) next = first;
    if (next < 0 || (holding && next == current)) {
        controller->InputUnequip();
        return;
    }
    inventory->CurrentSlotId = next;
    // The slot was found in this same dictionary, so the lookup cannot fail.
    controller->InputEquip(inventory->WeaponDic.at(next));
}

// --- keyboard steps -----------------------------------------------------------------------------------

void ThirdPersonInput::UpdateCustomActions() {
    engine::Node* node = GetNode();
    // A pressed key sends the action's own message first, if it has one, and then OnCustomAction
    // with its name.
    for (const CustomAction& action : CustomActions) {
        if (!engine::Input::GetKeyDown(action.Key)) continue;
        if (!action.Message.empty()) node->SendMessage(action.Message);
        node->SendMessage("OnCustomAction", action.Name);
    }
}

void ThirdPersonInput::UpdateClimbing() {
    ThirdPersonController* controller = _controller.Get();
    CharacterMotor* motor = _motor.Get();
    if (!controller || !motor || !engine::Input::GetButtonDown("Climb")) return;
    // The cover held is the one to climb when the movement points across it.
    Cover* cover = motor->IsInCover() ? motor->Cover() : motor->PotentialCover();
    const glm::vec3 direction = controller->MovementInput.Direction;
    // For unit vectors 0.5 means within 60 degrees of the cover's forward; a direction shortened
    // by an obstacle has to point more squarely at it.
    if (cover && glm::dot(direction, cover->Forward()) > 0.5f) controller->InputClimbOrVault(cover);
}

void ThirdPersonInput::UpdateJumping() {
    ThirdPersonController* controller = _controller.Get();
    if (!controller || !engine::Input::GetButtonDown("Jump")) return;
    const glm::vec3 direction = controller->MovementInput.Direction;
    // Without a movement direction there is no meaningful yaw, so the jump is requested without
    // one.
    if (glm::dot(direction, direction) > 1e-6f)
        controller->InputJump(YawOf(direction));
    else
        controller->InputJump();
}

// Rolls on a double tap of the movement keys. The two taps may be different keys; the roll follows
// the movement direction at the second.
void ThirdPersonInput::UpdateRolling() {
    ThirdPersonController* controller = _controller.Get();
    if (!controller) return;
    const glm::vec3 direction = controller->MovementInput.Direction;
    // Taps made while there is no movement direction are not remembered as a first tap.
    if (glm::dot(direction, direction) < 1e-6f) return;
    using engine::KeyCode;
    const bool tap = engine::Input::GetKeyDown(KeyCode::W) || engine::Input::GetKeyDown(KeyCode::A) ||
                     engine::Input::GetKeyDown(KeyCode::S) || engine::Input::GetKeyDown(KeyCode::D);
    if (!tap) return;
    const float now = GameHelper::GameTime();
    // With a delay of 0.3, taps at 10.0 and 10.2 roll, while taps at 10.0 and 10.5 only make the
    // second a new first tap.
    if (now - _lastRollTapTime <= DoubleTapDelay) {
        roll(direction);
        // Far in the past, so a third quick tap begins a new pair instead of rolling again.
        _lastRollTapTime = -1000.0f;
    } else {
        _lastRollTapTime = now;
    }
}

void ThirdPersonInput::roll(glm::vec3 direction) {
    if (ThirdPersonController* controller = _controller.Get()) controller->InputRoll(YawOf(direction));
}

void ThirdPersonInput::UpdateWeapons() {
    ThirdPersonController* controller = _controller.Get();
    CharacterInventory* inventory = _inventory.Get();
    if (!controller || !inventory) return;
    static constexpr engine::KeyCode keys[3] = {engine::KeyCode::Alpha1, engine::KeyCode::Alpha2,
                                                engine::KeyCode::Alpha3};
    // Keys 1 to 3 stand for slots 0 to 2. Missing or empty slots are ignored, and if several keys
    // go down in one frame the highest filled slot is requested last.
    for (int slot = 0; slot < 3; ++slot) {
        if (!engine::Input::GetKeyDown(keys[slot]) || !inventory->WeaponDic.contains(slot)) continue;
        const WeaponDescription& weapon = inventory->WeaponDic.at(slot);
        if (weapon.IsNull()) continue;
        inventory->CurrentSlotId = slot;
        controller->InputEquip(weapon);
    }
}

}  // namespace game
