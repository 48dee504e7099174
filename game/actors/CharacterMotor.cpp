// The motor's creation, template fields, spawn, despawn, registration and its plain queries and game
// additions. The main step is in CharacterMotorStep.cpp, the wishes in CharacterMotorWishes.cpp,
// locomotion in CharacterMotorLocomotion.cpp, animation parameters in CharacterMotorAnimation.cpp, life
// states in CharacterMotorLife.cpp and the character IK in CharacterMotorIK.cpp.
#include "game/actors/CharacterMotor.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterCamera.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotorBehaviours.h"
#include "game/actors/RagdollController.h"
#include "game/ai/Characters.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BaseGun.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

/// The animator of each spawned motor. Spawn enters, despawn (and destruction) removes.
std::unordered_map<const engine::Animator*, CharacterMotor*>& AnimatorMap() {
    // Built on the first call and shared by all motors. It holds plain pointers and owns nothing,
    // so an entry has to leave before its motor does.
    static std::unordered_map<const engine::Animator*, CharacterMotor*> map;
    return map;
}

/// The template a character was made from, as its instance's name shows it.
std::string TemplateName(const engine::Node* node) {
    // The suffix is stripped as often as it repeats: "Guard(Clone)(Clone)" becomes "Guard". A name
    // that is nothing but "(Clone)" is kept, since the loop needs the name to be longer than the
    // suffix.
    std::string name(node->Name());
    constexpr std::string_view clone = "(Clone)";
    while (name.size() > clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
        name.resize(name.size() - clone.size());
    return name;
}

// The cast goes sideways from the component to an interface it may also implement, so one
// component can land in several lists. The pointers are not owned: they stay good as long as the
// components of this object do.
template <typename T>
void CollectListeners(const engine::Node* node, std::vector<T*>& list) {
    list.clear();
    for (int i = 0; i < node->ComponentCount(); ++i) {
        if (auto* listener = dynamic_cast<T*>(node->ComponentAtIndex(i))) list.push_back(listener);
    }
}

// Settings groups: an object whose keys are the record's field names; anything else keeps the defaults
// with a warning naming the group.
template <typename Reader>
void ReadGroup(const nlohmann::json& fields, std::string_view key, Reader&& read) {
    auto it = fields.find(key);
    // An absent group is normal and passes silently; only a value of the wrong kind earns the
    // warning.
    if (it == fields.end()) return;
    if (!it->is_object()) {
        Log::Warning("CharacterMotor field '{}' is not an object; its defaults are kept", key);
        return;
    }
    read(*it);
}

}  // namespace

// One static array shared by all motors, so what one motor writes here can be overwritten by
// another.
std::array<glm::vec3, CharacterMotor::GrenadePathCapacity> CharacterMotor::GrenadePathBuffer{};

CharacterMotor::CharacterMotor() = default;

// A copy takes the template's configuration; what a motor finds and learns in a scene is its own.
CharacterMotor::CharacterMotor(const CharacterMotor& other)
    : ComponentOf(other),
      Speed(other.Speed),
      MoveMultiplier(other.MoveMultiplier),
      MoveStairFactor(other.MoveStairFactor),
      AimSpeed(other.AimSpeed),
      CanRun(other.CanRun),
      CanSprint(other.CanSprint),
      GroundThreshold(other.GroundThreshold),
      FallThreshold(other.FallThreshold),
      ObstacleDistance(other.ObstacleDistance),
      Gravity(other.Gravity),
      RecoilRecovery(other.RecoilRecovery),
      IsFiringFromCamera(other.IsFiringFromCamera),
      ZoomErrorMultiplier(other.ZoomErrorMultiplier),
      CrouchHeight(other.CrouchHeight),
      AccelerationDamp(other.AccelerationDamp),
      DeccelerationDamp(other.DeccelerationDamp),
      MaxSlope(other.MaxSlope),
      DamageMultiplier(other.DamageMultiplier),
      IsEquipped(other.IsEquipped),
      IsDualWielding(other.IsDualWielding),
      Weapon(other.Weapon),
      SecondaryWeapon(other.SecondaryWeapon),
      useSphereDetectSlope(other.useSphereDetectSlope),
      IsCustomController(other.IsCustomController),
      IsIgnoreBodyRotation(other.IsIgnoreBodyRotation),
      IsAvoiding(other.IsAvoiding),
      IsInvisible(other.IsInvisible),
      CoverSettings(other.CoverSettings),
      AimSettings(other.AimSettings),
      TurnSettings(other.TurnSettings),
      HitResponseSettings(other.HitResponseSettings),
      JumpSettings(other.JumpSettings),
      RollSettings(other.RollSettings),
      ClimbSettings(other.ClimbSettings),
      VaultSettings(other.VaultSettings),
      Grenade(other.Grenade),
      ShoulderSettings(other.ShoulderSettings),
      IK(other.IK),
      PhysicalMaterial(other.PhysicalMaterial),
      bigHeadHeightAdd(other.bigHeadHeightAdd) {}

CharacterMotor::~CharacterMotor() = default;

void CharacterMotor::RegisterComponentType() {
    engine::ComponentRegistry::Register<CharacterMotor>("CharacterMotor");
    RegisterStateBehaviours();
}

// Null for an animator whose motor has not been spawned yet or has been despawned, so callers must
// test the result.
CharacterMotor* CharacterMotor::Get(const engine::Animator* animator) {
    auto& map = AnimatorMap();
    auto it = map.find(animator);
    return it == map.end() ? nullptr : it->second;
}

// --- template fields ----------------------------------------------------------------------------------

void CharacterMotor::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Speed", Speed);
    FieldReader::Read(fields, "MoveMultiplier", MoveMultiplier);
    FieldReader::Read(fields, "MoveStairFactor", MoveStairFactor);
    FieldReader::Read(fields, "AimSpeed", AimSpeed);
    FieldReader::Read(fields, "CanRun", CanRun);
    FieldReader::Read(fields, "CanSprint", CanSprint);
    FieldReader::Read(fields, "GroundThreshold", GroundThreshold);
    FieldReader::Read(fields, "FallThreshold", FallThreshold);
    FieldReader::Read(fields, "ObstacleDistance", ObstacleDistance);
    FieldReader::Read(fields, "Gravity", Gravity);
    FieldReader::Read(fields, "RecoilRecovery", RecoilRecovery);
    FieldReader::Read(fields, "IsFiringFromCamera", IsFiringFromCamera);
    FieldReader::Read(fields, "ZoomErrorMultiplier", ZoomErrorMultiplier);
    FieldReader::Read(fields, "CrouchHeight", CrouchHeight);
    FieldReader::Read(fields, "AccelerationDamp", AccelerationDamp);
    FieldReader::Read(fields, "DeccelerationDamp", DeccelerationDamp);
    FieldReader::Read(fields, "MaxSlope", MaxSlope);
    FieldReader::Read(fields, "DamageMultiplier", DamageMultiplier);
    FieldReader::Read(fields, "IsEquipped", IsEquipped);
    FieldReader::Read(fields, "IsDualWielding", IsDualWielding);
    // A weapon description reads its own fields; the motor only picks the group.
    ReadGroup(fields, "Weapon", [&](const nlohmann::json& group) { Weapon.Load(group); });
    ReadGroup(fields, "SecondaryWeapon", [&](const nlohmann::json& group) { SecondaryWeapon.Load(group); });
    FieldReader::Read(fields, "useSphereDetectSlope", useSphereDetectSlope);
    FieldReader::Read(fields, "IsCustomController", IsCustomController);
    FieldReader::Read(fields, "IsIgnoreBodyRotation", IsIgnoreBodyRotation);
    FieldReader::Read(fields, "IsAvoiding", IsAvoiding);
    FieldReader::Read(fields, "IsInvisible", IsInvisible);
    FieldReader::Read(fields, "PhysicalMaterial", PhysicalMaterial);
    FieldReader::Read(fields, "bigHeadHeightAdd", bigHeadHeightAdd);

    ReadGroup(fields, "CoverSettings", [&](const nlohmann::json& g) {
        auto& c = CoverSettings;
        FieldReader::Read(g, "CanUseTallCorners", c.CanUseTallCorners);
        FieldReader::Read(g, "CanUseLowCorners", c.CanUseLowCorners);
        FieldReader::Read(g, "ExitBack", c.ExitBack);
        FieldReader::Read(g, "LowCapsuleHeight", c.LowCapsuleHeight);
        FieldReader::Read(g, "LowAimCapsuleHeight", c.LowAimCapsuleHeight);
        FieldReader::Read(g, "LowRotationSpeed", c.LowRotationSpeed);
        FieldReader::Read(g, "TallRotationSpeed", c.TallRotationSpeed);
        FieldReader::Read(g, "EnterDistance", c.EnterDistance);
        FieldReader::Read(g, "LeaveDistance", c.LeaveDistance);
        FieldReader::Read(g, "ClimbDistance", c.ClimbDistance);
        FieldReader::Read(g, "MinCrouchDistance", c.MinCrouchDistance);
        FieldReader::Read(g, "MaxCrouchDistance", c.MaxCrouchDistance);
        FieldReader::Read(g, "PivotSideMargin", c.PivotSideMargin);
        FieldReader::Read(g, "CornerAimTriggerDistance", c.CornerAimTriggerDistance);
        FieldReader::Read(g, "TallSideEnterRadius", c.TallSideEnterRadius);
        FieldReader::Read(g, "TallSideLeaveRadius", c.TallSideLeaveRadius);
        FieldReader::Read(g, "LeftTallCornerOffset", c.LeftTallCornerOffset);
        FieldReader::Read(g, "RightTallCornerOffset", c.RightTallCornerOffset);
        FieldReader::Read(g, "LowSideEnterRadius", c.LowSideEnterRadius);
        FieldReader::Read(g, "LowSideLeaveRadius", c.LowSideLeaveRadius);
        FieldReader::Read(g, "LeftLowCornerOffset", c.LeftLowCornerOffset);
        FieldReader::Read(g, "RightLowCornerOffset", c.RightLowCornerOffset);
        FieldReader::Read(g, "DirectionChangeDelay", c.DirectionChangeDelay);
        FieldReader::Read(g, "CornerOffset", c.CornerOffset);
        // A group within a group. A warning here would name just "Update", as `ReadGroup` knows
        // only the key it was given.
        ReadGroup(g, "Update", [&](const nlohmann::json& u) {
            FieldReader::Read(u, "IdleNonCover", c.Update.IdleNonCover);
            FieldReader::Read(u, "IdleCover", c.Update.IdleCover);
            FieldReader::Read(u, "MovingNonCover", c.Update.MovingNonCover);
            FieldReader::Read(u, "MovingCover", c.Update.MovingCover);
        });
    });
    ReadGroup(fields, "AimSettings", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "MaxAimAngle", AimSettings.MaxAimAngle);
        FieldReader::Read(g, "WalkError", AimSettings.WalkError);
        FieldReader::Read(g, "RunError", AimSettings.RunError);
        FieldReader::Read(g, "SprintError", AimSettings.SprintError);
        FieldReader::Read(g, "RotationSpeed", AimSettings.RotationSpeed);
    });
    ReadGroup(fields, "TurnSettings", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "StandingRotationSpeed", TurnSettings.StandingRotationSpeed);
        FieldReader::Read(g, "RunningRotationSpeed", TurnSettings.RunningRotationSpeed);
        FieldReader::Read(g, "MeleeIdleRotationSpeed", TurnSettings.MeleeIdleRotationSpeed);
        FieldReader::Read(g, "MeleeAttackRotationSpeed", TurnSettings.MeleeAttackRotationSpeed);
        FieldReader::Read(g, "SprintingRotationSpeed", TurnSettings.SprintingRotationSpeed);
        FieldReader::Read(g, "GrenadeRotationSpeed", TurnSettings.GrenadeRotationSpeed);
    });
    ReadGroup(fields, "HitResponseSettings", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "Wait", HitResponseSettings.Wait);
        FieldReader::Read(g, "Strength", HitResponseSettings.Strength);
    });
    ReadGroup(fields, "JumpSettings", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "Strength", JumpSettings.Strength);
        FieldReader::Read(g, "Speed", JumpSettings.Speed);
        FieldReader::Read(g, "CapsuleHeight", JumpSettings.CapsuleHeight);
        FieldReader::Read(g, "HeightDuration", JumpSettings.HeightDuration);
        FieldReader::Read(g, "RotationSpeed", JumpSettings.RotationSpeed);
    });
    ReadGroup(fields, "RollSettings", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "CapsuleHeight", RollSettings.CapsuleHeight);
        FieldReader::Read(g, "RotationSpeed", RollSettings.RotationSpeed);
    });
    // Climbing and vaulting share one settings type, so one function makes the reader for either.
    // The inner lambda refers to the settings member itself, which outlives the outer call, so the
    // returned reader stays valid.
    auto readClimb = [](CharacterClimbSettings& c) {
        return [&c](const nlohmann::json& g) {
            FieldReader::Read(g, "CapsuleHeight", c.CapsuleHeight);
            FieldReader::Read(g, "VerticalScale", c.VerticalScale);
            FieldReader::Read(g, "HorizontalScale", c.HorizontalScale);
            FieldReader::Read(g, "Push", c.Push);
            FieldReader::Read(g, "PushOn", c.PushOn);
            FieldReader::Read(g, "PushOff", c.PushOff);
            FieldReader::Read(g, "CollisionOff", c.CollisionOff);
            FieldReader::Read(g, "CollisionOn", c.CollisionOn);
        };
    };
    ReadGroup(fields, "ClimbSettings", readClimb(ClimbSettings));
    ReadGroup(fields, "VaultSettings", readClimb(VaultSettings));
    ReadGroup(fields, "Grenade", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "Left", Grenade.Left);
        FieldReader::Read(g, "Right", Grenade.Right);
        FieldReader::Read(g, "MaxVelocity", Grenade.MaxVelocity);
        FieldReader::Read(g, "Gravity", Grenade.Gravity);
        FieldReader::Read(g, "Step", Grenade.Step);
        FieldReader::Read(g, "StandingOrigin", Grenade.StandingOrigin);
        FieldReader::Read(g, "CrouchOrigin", Grenade.CrouchOrigin);
        FieldReader::Read(g, "DropOnHit", Grenade.DropOnHit);
    });
    // A throw is planned in steps of this length: none would plan nothing, a negative one backwards.
    if (!(Grenade.Step > 0.0f) || !engine::IsFinite(Grenade.Step)) {
        // The test is written as "not above 0" so that NaN, which fails every comparison, is
        // caught too; an infinite step passes it and is caught by `IsFinite`. It stands after the
        // group is read, so it judges the final value whether that came from the template or from
        // the default.
        Log::Warning("CharacterMotor field 'Grenade.Step' is {}, not above 0; 0.05 is used", Grenade.Step);
        Grenade.Step = 0.05f;
    }
    ReadGroup(fields, "ShoulderSettings", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "Standing", ShoulderSettings.Standing);
        FieldReader::Read(g, "Crouching", ShoulderSettings.Crouching);
    });
    ReadGroup(fields, "IK", [&](const nlohmann::json& g) {
        FieldReader::Read(g, "Enabled", IK.Enabled);
        FieldReader::Read(g, "MinIterations", IK.MinIterations);
        FieldReader::Read(g, "MaxIterations", IK.MaxIterations);
        FieldReader::Read(g, "Delay", IK.Delay);
        FieldReader::Read(g, "LeftHandOverride", IK.LeftHandOverride);
        FieldReader::Read(g, "RightHandOverride", IK.RightHandOverride);
        FieldReader::Read(g, "HitBoneOverride", IK.HitBoneOverride);
        FieldReader::Read(g, "SightOverride", IK.SightOverride);
    });
    // A negative animation speed would play the character backwards; a zero-height crouch would sink it.
    if (!(Speed >= 0.0f) || !engine::IsFinite(Speed)) Speed = 1.0f;
    // Zero is refused here but allowed for `Speed`: a `Speed` of 0 stays 0 and one of -2 becomes
    // 1, while a `CrouchHeight` of 0 becomes 1.5. NaN and infinity are replaced in both.
    if (!(CrouchHeight > 0.0f) || !engine::IsFinite(CrouchHeight)) CrouchHeight = 1.5f;
}

// --- creation -----------------------------------------------------------------------------------------

void CharacterMotor::Awake() {
    // Messages are matched by these names, so a name changed here must change at its senders too.
    // "OnSpawned" is registered here as well, so by the time that message can arrive,
    // `findComponents` at the end of this method can have filled the pointers it uses.
    RegisterMessage("OnSpawned", &CharacterMotor::OnSpawned);
    RegisterMessage("OnDespawned", &CharacterMotor::OnDespawned);
    RegisterMessage("OnHit", &CharacterMotor::OnHit);
    RegisterMessage("NotifySuccessfulHit", &CharacterMotor::NotifySuccessfulHit);
    // Animation events of the weapon states.
    RegisterMessage("InputGrabWeapon", &CharacterMotor::InputGrabWeapon);
    RegisterMessage("InputFinishEquip", &CharacterMotor::InputFinishEquip);
    RegisterMessage("InputUnequip", &CharacterMotor::InputUnequip);
    RegisterMessage("InputThrow", &CharacterMotor::InputThrow);
    RegisterMessage("OnEject", &CharacterMotor::OnEject);
    RegisterMessage("OnRechamber", &CharacterMotor::OnRechamber);
    findComponents();
}

void CharacterMotor::findComponents() {
    // Caches the parts the motor works with and decides whether it can work at all. Later code
    // uses these pointers without searching again, so a component added to the object afterwards
    // is not noticed.
    engine::Node* node = GetNode();
    capsule_ = node->GetComponent<engine::CapsuleCollider>();
    body_ = node->GetComponent<engine::RigidBody>();
    animator_ = node->GetComponent<engine::Animator>();
    // An animator on the object itself wins; otherwise one below it is taken, such as that of a
    // separate model node.
    if (!animator_) animator_ = node->GetComponentInChildren<engine::Animator>(true);
    actor_ = node->GetComponent<game::Actor>();
    ragdollController = node->GetComponent<RagdollController>();
    bodyParts = node->GetComponentsInChildren<BodyPart>(true);

    // Each missing part is one line; the character then stays still while the others run.
    const char* missing = !capsule_    ? "CapsuleCollider"
                          : !body_     ? "RigidBody"
                          : !animator_ ? "Animator"
                                       : nullptr;
    // `Init` and `OnEnable` return early when this is false. Only the first missing part is named:
    // a template with neither capsule nor body reports the capsule alone.
    operational_ = missing == nullptr;
    if (missing) {
        Log::Error("CharacterMotor: template '{}' has no {}; that character does nothing", TemplateName(node),
                   missing);
    }

    // The lists are filled even when a part is missing, since they need nothing but the node.
    CollectListeners(node, _physicsListeners);
    CollectListeners(node, _weaponChangeListeners);
    CollectListeners(node, _zoomListeners);
    CollectListeners(node, _gunListeners);
    CollectListeners(node, _successfulHitListeners);
    CollectListeners(node, _toolListeners);
    CollectListeners(node, _walkListeners);
    CollectListeners(node, _heightListeners);
    CollectListeners(node, _coverListeners);
    CollectListeners(node, _healthListeners);
    CollectListeners(node, _actionListeners);

    // Bones must keep moving while the character is off screen: `HeadPosition` reads the head
    // bone, and a culled animation would leave it in an old pose.
    if (animator_) animator_->SetCullingMode(engine::AnimatorCullingMode::AlwaysAnimate);

    // The marker may sit directly under the object or under its "avatar" child. Neither is
    // required: `VirtualHead` estimates a position when the marker is absent.
    engine::Node* head = node->Find("VirtualHead", true);
    if (!head) head = node->Find("avatar/VirtualHead", true);
    virtualHeadTr = head;

    _leftFoot = node;
    _rightFoot = node;
    if (animator_) {
        if (engine::Node* foot = animator_->GetBoneTransform(engine::HumanBodyBones::LeftFoot))
            _leftFoot = foot;
        if (engine::Node* foot = animator_->GetBoneTransform(engine::HumanBodyBones::RightFoot))
            _rightFoot = foot;
        _head = animator_->GetBoneTransform(engine::HumanBodyBones::Head);
    }

    _renderers.clear();
    for (engine::Renderer* renderer : node->GetComponentsInChildren<engine::Renderer>(true))
        _renderers.emplace_back(renderer);
    // Room for the largest possible outcome, so that `Init` can fill the list without growing it.
    _activeRenderers.reserve(_renderers.size());
    // Remembered so that `OnSpawned` can put the body back on its layer at the start of a life.
    defaultLayer = node->Layer();
    NavPoints.reserve(16);
}

void CharacterMotor::OnDestroy() {
    // The map is searched by motor and not by animator, so an entry pointing here goes even if
    // `animator_` is no longer its key. `erase` hands back the next iterator because the erased
    // one is invalid.
    auto& map = AnimatorMap();
    for (auto it = map.begin(); it != map.end();) it = it->second == this ? map.erase(it) : std::next(it);
    if (_isRegistered) Characters::Unregister(this);
    _isRegistered = false;
    engine::ForgetNonFinite(this);
}

void CharacterMotor::OnEnable() {
    // An inert character (a template missing a part) is nobody the AI should look for.
    if (!IsAlive || !operational_) return;
    _isImmediateIdle = true;
    // The flag pairs each `Register` with one `Unregister`, however enabling, disabling and
    // destruction follow each other.
    if (!_isRegistered) {
        Characters::Register(this);
        _isRegistered = true;
    }
}

void CharacterMotor::OnDisable() {
    endMeleeStrike();
    // Unlike enabling, this does not ask whether the character is alive: one that died while
    // registered still has to leave the list. Clearing the flag keeps `OnDestroy` from
    // unregistering it a second time.
    if (_isRegistered) Characters::Unregister(this);
    _isRegistered = false;
}

// --- Init, spawn and despawn --------------------------------------------------------------------------

void CharacterMotor::Init() {
    // The code below uses the capsule and the animator without testing them, and this guard is
    // what allows it.
    if (!operational_) return;
    engine::Node* node = GetNode();
    if (IK.Enabled) setupIK();

    // Only renderers enabled at this moment are listed. `OnVisible` switches on exactly this list,
    // so a renderer that the template keeps off is not turned on by a character's return from
    // invisibility.
    _activeRenderers.clear();
    for (const auto& renderer : _renderers) {
        if (renderer && renderer->Enabled()) _activeRenderers.push_back(renderer);
    }

    // The collider's size at this moment becomes the standing size. The big head change starts
    // from these values, so it has to come after this. The previous height equals the current one,
    // so no height change is pending at the start.
    _defaultCapsuleHeight = capsule_->Height();
    _defaultCapsuleCenter = capsule_->Center().y;
    _capsuleHeight = _defaultCapsuleHeight;
    _previousCapsuleHeight = _defaultCapsuleHeight;
    // The grenades held in the hands lie close to or inside the capsule; without this their
    // colliders would push against the character's own body.
    for (engine::Handle<engine::Node>* grenade : {&Grenade.Left, &Grenade.Right}) {
        if (!*grenade) continue;
        for (engine::Collider* collider : (*grenade)->GetComponentsInChildren<engine::Collider>(true))
            engine::Physics::IgnoreCollision(*capsule_, *collider, true);
    }

    // The listeners on the object hear the heights first, then the event handlers. Standing and
    // current height are equal here.
    for (ICharacterHeightListener* listener : _heightListeners) {
        listener->OnStandingHeight(_defaultCapsuleHeight);
        listener->OnCurrentHeight(_defaultCapsuleHeight);
    }
    StandingHeightChanged.Invoke(_defaultCapsuleHeight);
    CurrentHeightChanged.Invoke(_defaultCapsuleHeight);

    // The body target starts one step ahead of the head, and the current target equals it, so the
    // character begins facing forward with no turn to make.
    _bodyTarget = VirtualHead() + node->Forward();
    _currentBodyTarget = _bodyTarget;
    _lastBodyTargetTime = GameHelper::GameTime();
    buffEnemySpeedFactor = 1.0f;
    gunLayer = animator_->GetLayerIndex("Gun");

    if (!Weapon.IsNull() && IsEquipped) {
        // Taken in hand at once: the equip animation is for later changes of weapon.
        _equippingWeapon = Weapon;
        // The two calls that follow are the handlers of the animation events, run by hand in the
        // order of the animation: grab, then finish. They work on `_equippingWeapon` and this
        // state, so both are set beforehand.
        _weaponEquipState = WeaponEquipState::Unequipped;
        InputGrabWeapon();
        InputFinishEquip();
        for (BaseGun* gun :
             {Weapon.Gun(), Weapon.LeftGun(), SecondaryWeapon.Gun(), SecondaryWeapon.LeftGun()}) {
            // The guns of the secondary weapon are prepared too, although it is not in hand. Any
            // of the four may be absent.
            if (gun) gun->Init();
        }
        _weaponGrabTimer = 0.0f;
        // The body value is set directly to that of the weapon now in hand, in keeping with the
        // skipped equip animation.
        _immediateBodyValue = static_cast<float>(weaponBodyValue());
        resolveAnimatorParameters();
        // The animator takes the tool type as its number held in a float.
        setFloat(ParamTool, static_cast<float>(static_cast<int>(Weapon.ToolType())));
        setFloat(ParamGunVariant, static_cast<float>(weaponGunVariant()));
    } else {
        _immediateBodyValue = 0.0f;
    }
    // Both positions start where the character stands, so a distance measured from them does not
    // begin at the world origin.
    CoverLeavePosition = node->Position();
    _lastKnownPosition = CoverLeavePosition;
    _currentAnimatedAngle = bodyYaw();
}

void CharacterMotor::OnSpawned() {
    // Begins a life, which may be the first or a later one of a reused object. It restores what
    // the last life may have changed on the node, makes the motor findable by its animator, and
    // then clears the per-life state.
    engine::Node* node = GetNode();
    if (!CommonBlackboard) {
        engine::Blackboard* blackboard = nullptr;
        for (engine::Blackboard* candidate : node->GetComponents<engine::Blackboard>()) {
            // The blackboard given up at the last despawn can still be listed on the node when the
            // object is spawned again quickly, so it is passed over. Of the others the last one
            // wins, and a new one is added when none is left.
            if (candidate != _despawnedBlackboard.Get()) blackboard = candidate;
        }
        CommonBlackboard = blackboard ? blackboard : node->AddComponent<engine::Blackboard>();
    }
    setLayerOnBody(defaultLayer);
    if (animator_) animator_->SetEnabled(true);
    if (ragdollController) ragdollController->Init();
    guideChangeCoverOnDead = false;
    if (animator_) AnimatorMap()[animator_] = this;
    // A starting direction 100 units straight ahead, so `AimForward` gives the character's forward
    // until a target is set. The flag below records that nobody has asked for this target.
    _aimTarget = node->Position() + node->Forward() * 100.0f;
    _hasAimTarget = false;
    resetPerLife();
    IsAlive = true;
}

void CharacterMotor::resetPerLife() {
    // Puts back the state that a life changes, so that a reused object does not carry a reload, a
    // cover or a stun into its next life. A new field that changes during play needs its line here
    // as well.
    _postPumpDelay = 0.0f;
    _weaponEquipState = WeaponEquipState::Unequipped;
    // With no weapon equipped or being equipped, `activeGun` falls back on the configured
    // `Weapon`.
    _equippedWeapon = WeaponDescription::Default();
    _equippingWeapon = WeaponDescription::Default();
    LastCover = nullptr;
    _cover.Clear();
    _coverSearch.Clear();
    _coverAim = CoverAimState{};
    _potentialCover.Reset();
    _lastNotifiedCover = nullptr;
    _sideOffset = _backOffset = CoverOffsetState::None;
    _coverOffset = _coverOffsetSide = _coverOffsetBack = glm::vec3(0.0f);
    _coverOffsetSideTarget = _coverOffsetBackTarget = glm::vec3(0.0f);
    // A time well before the game's start, so the time elapsed since then comes out large.
    lastCoverOffsetTime = -1000.0f;
    _isAimingThroughCoverPlane = _hasCoverPlaneAngle = false;
    _needToEnterCoverByWalkingToIt = false;
    _isMovingAwayFromCover = false;
    clearWishes();
    _inputMovement = CharacterMovement{};
    _currentMovement = CharacterMovement{};
    _movementHoldTime = 0.0f;
    _movementHoldDuration = 0.0f;
    _wantsToFire = false;
    _hasFireCondition = false;
    _isInProcess = false;
    _isClimbing = _isVaulting = false;
    _isJumping = _isIntendingToJump = false;
    _isRolling = _isIntendingToRoll = false;
    _isLoadingBullet = _isLoadingMagazine = _isPumping = false;
    _willPerformPump = _willReloadAfterPump = false;
    _isUnequippedButGoingToGrab = false;
    _weaponGrabTimer = 0.0f;
    _reloadTime = 0.0f;
    _reloadEndTime = 1.0f;
    _armAimIntensity = _lastArmAimTargetIntensity = 0.0f;
    _dontChangeArmAimingJustYet = false;
    _hasBeganThrowAnimation = false;
    _verticalRecoil = _horizontalRecoil = 0.0f;
    _isGettingHit = false;
    _getHitWait = 0.0f;
    _isResurrecting = false;
    _wantedToZoom = _wantedToScope = false;
    _isGrenadeTakenOut = _isThrowing = _hasThrown = false;
    _isFalling = false;
    // Grounded both now and before, so no difference between the two can read as a landing. The
    // timers say the same: 1 s on the ground and none off it.
    _isGrounded = _wasGrounded = true;
    _groundTimer = 1.0f;
    _nogroundTimer = 0.0f;
    _ignoreFallTimer = 0.0f;
    // Like a jump made long ago, so none appears recent.
    _jumpTimer = 999.0f;
    _lastWalkMode = WalkMode::None;
    _localMovement = _localMovementTarget = glm::vec3(0.0f);
    _movementInput = 0.0f;
    _horizontalAngleDiff = 0.0f;
    _currentStep = _stepCursor = 0.0f;
    // Matches `IsAlive`, which `OnSpawned` sets right after this, so the new life does not begin
    // with a change between the two.
    _wasAlive = true;
    isBuffEnemySpeedSlow = false;
    // 1 is the neutral value, because slows are multiplied into this factor.
    buffEnemySpeedFactor = 1.0f;
    // Written directly and not through the setters: the listeners get no "leave" call for a state
    // that ended with the previous life.
    _isShutdown = false;
    _isMadness = false;
    IsFiring = false;
    CurrentAimDuration = 0.0f;
    NavPoints.clear();
    _lateUpdateCamera.Reset();
}

void CharacterMotor::OnDespawned() {
    // From here on `Get` no longer finds this motor. The order below matters: the capsule regains
    // its own size while the remembered values are at hand, and the AI is stopped before its
    // blackboard is destroyed, so none of the motor's graphs is still running when the data goes.
    if (animator_) AnimatorMap().erase(animator_);
    ExitBigHeadChangeHeight();
    StopAI();
    if (CommonBlackboard) {
        // Kept so that `OnSpawned` can recognise the old blackboard and skip it.
        _despawnedBlackboard = CommonBlackboard;
        engine::Object::Destroy(CommonBlackboard.Get());
    }
    CommonBlackboard.Reset();
    if (engine::Node* effect = headShotEffect.Get()) {
        // The effect hangs on the character, so it is detached first; otherwise it would stay with
        // the despawned object and come back with its next life. Outside a battle it is detached
        // and nothing more.
        effect->SetParent(nullptr, true);
        if (BattleManager::Current) BattleManager::Current->GameFxDespawner(effect, 0.0f);
    }
    headShotEffect.Reset();
}

void CharacterMotor::setLayerOnBody(int layer) {
    GetNode()->SetLayer(layer);
    for (BodyPart* part : bodyParts) {
        if (part && part->GetNode()) part->GetNode()->SetLayer(layer);
    }
}

bool CharacterMotor::isPlayer() const {
    return actor_ && actor_->IsPlayer();
}

// --- queries ------------------------------------------------------------------------------------------

float CharacterMotor::bodyYaw() const {
    // The heading in degrees, measured from +Z towards +X: a forward of (1, 0, 0) gives 90 and one
    // of (0, 0, -1) gives 180. A forward pointing straight up or down has no heading and reads as
    // 0.
    const glm::vec3 f = GetNode()->Forward();
    if (f.x == 0.0f && f.z == 0.0f) return 0.0f;
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

glm::vec3 CharacterMotor::MovementDirection() const {
    // Movement weaker than 0.25 counts as standing: 0.2 gives a zero vector, 0.25 the direction.
    // The direction is not scaled by the magnitude, so callers that need the strength must read it
    // separately.
    return _currentMovement.Magnitude < 0.25f ? glm::vec3(0.0f) : _currentMovement.Direction;
}

float CharacterMotor::BodyRadius() const {
    return capsule_ ? capsule_->Radius() : 0.0f;
}

float CharacterMotor::CurrentHeight() const {
    return capsule_ ? capsule_->Height() : _capsuleHeight;
}

namespace {

// A direction that cannot be normalised (the target on the character) reads as the character's forward.
glm::vec3 SafeDirection(glm::vec3 delta, glm::vec3 fallback) {
    const float length = glm::length(delta);
    // The negated test also catches NaN, and `IsFinite` catches an infinite length, so the
    // division below has a usable divisor. A delta of (0, 0, 5) gives (0, 0, 1).
    if (!(length > 1e-6f) || !engine::IsFinite(length)) return fallback;
    return delta / length;
}

}  // namespace

glm::vec3 CharacterMotor::BodyForward() const {
    const engine::Node* node = GetNode();
    // Measured from the node's position to a target that may be higher, so the result need not be
    // level. Right after `Init`, with the head 1.5 above the node, the delta is (0, 1.5, 1) and
    // the direction about (0, 0.83, 0.55). Flatten it where a ground heading is wanted.
    return SafeDirection(_bodyTarget - node->Position(), node->Forward());
}

glm::vec3 CharacterMotor::AimForward() const {
    const engine::Node* node = GetNode();
    return SafeDirection(_aimTarget - node->Position(), node->Forward());
}

glm::vec3 CharacterMotor::VirtualHead() const {
    // The marker node is used when there is one. Otherwise the head is taken at three quarters of
    // the current height, so 1.5 above the node for a height of 2, and it sinks as the capsule
    // shrinks. In cover the estimate has the cover offset taken out again.
    if (engine::Node* head = virtualHeadTr.Get()) return head->Position();
    const engine::Node* node = GetNode();
    glm::vec3 head = node->Position() + glm::vec3(0.0f, 1.0f, 0.0f) * (CurrentHeight() * 0.75f);
    if (IsInCover()) head -= _coverOffset;
    return head;
}

glm::vec3 CharacterMotor::HeadPosition() const {
    // The animated bone comes first here, so the result follows the pose on screen. `VirtualHead`
    // does not look at the bone at all, so the two can differ during an animation.
    if (engine::Node* head = _head.Get()) return head->Position();
    if (engine::Node* head = virtualHeadTr.Get()) return head->Position();
    return GetNode()->Position();
}

bool CharacterMotor::IsHeadShot(glm::vec3 position) const {
    // Compares the straight-line distance from the node's position, not the difference in height.
    // At a height of 2 the limit is 1.4, and at a crouch of 1.5 it is 1.05, so the limit follows
    // the capsule.
    return glm::distance(GetNode()->Position(), position) >= 0.7f * CurrentHeight();
}

// --- game additions -----------------------------------------------------------------------------------

void CharacterMotor::EnterEnemySpeedSlow(float slowFactor) {
    // The factor below is multiplied on by each call, so a single NaN would stay in it until the
    // next reset.
    if (!engine::IsFinite(slowFactor)) return;
    enterBuffSpeedSlowTime = GameHelper::GameTime();
    // Slows add up by multiplication: 0.2 and then 0.5 take the factor from 1 to 0.8 and on to
    // 0.4. Each call also restarts the time of the slow.
    buffEnemySpeedFactor *= 1.0f - slowFactor;
    isBuffEnemySpeedSlow = true;
}

void CharacterMotor::EnterBigHeadChangeHeight() {
    if (!capsule_) return;
    // The present sizes are saved before they grow, as `ExitBigHeadChangeHeight` restores exactly
    // these. An exit therefore has to come between two entries.
    _defaultCapsuleHeightBeforeBigHead = _defaultCapsuleHeight;
    _defaultCapsuleCenterBeforeBigHead = _defaultCapsuleCenter;
    _defaultCrouchHeightBeforeBigHead = CrouchHeight;
    _hasBigHead = true;
    _defaultCapsuleHeight += bigHeadHeightAdd;
    // Half of the added height goes to the centre so that the bottom of the capsule stays where it
    // was. With height 2, centre 1 and an addition of 0.4, the capsule becomes 2.4 high around
    // 1.2, and its foot is still at 0.
    _defaultCapsuleCenter += bigHeadHeightAdd * 0.5f;
    CrouchHeight += bigHeadHeightAdd * 0.5f;
    capsule_->SetHeight(_defaultCapsuleHeight);
    // Only the vertical part of the centre changes; any sideways offset of the capsule is kept.
    glm::vec3 center = capsule_->Center();
    center.y = _defaultCapsuleCenter;
    capsule_->SetCenter(center);
    _capsuleHeight = _defaultCapsuleHeight;
}

void CharacterMotor::ExitBigHeadChangeHeight() {
    // Only what an entry remembered is restored: a character that never had a big head keeps its own
    // capsule and crouch height (restoring the construction values would crouch every reuse to 0).
    if (!_hasBigHead || !capsule_) return;
    // `OnDespawned` calls this for every character, so the flag makes a repeated exit do nothing.
    // Restoring the saved values, instead of subtracting the addition, leaves no rounding error
    // behind and works even if `bigHeadHeightAdd` has changed meanwhile.
    _hasBigHead = false;
    _defaultCapsuleHeight = _defaultCapsuleHeightBeforeBigHead;
    _defaultCapsuleCenter = _defaultCapsuleCenterBeforeBigHead;
    CrouchHeight = _defaultCrouchHeightBeforeBigHead;
    capsule_->SetHeight(_defaultCapsuleHeight);
    glm::vec3 center = capsule_->Center();
    center.y = _defaultCapsuleCenter;
    capsule_->SetCenter(center);
    _capsuleHeight = _defaultCapsuleHeight;
}

void CharacterMotor::SetIgnoreFallTimer(float seconds) {
    // A value that is not finite is dropped and the timer keeps what it had.
    if (engine::IsFinite(seconds)) _ignoreFallTimer = seconds;
}

bool CharacterMotor::IsFreeToMove(glm::vec3 direction, float distance, float height) const {
    if (!engine::IsFinite(direction) || !engine::IsFinite(distance) || !engine::IsFinite(height))
        return false;
    // `height` is a share of the current height, not a length: 0.5 on a character 2 high starts
    // the ray 1 above its position.
    const glm::vec3 origin = GetNode()->Position() + glm::vec3(0.0f, 1.0f, 0.0f) * (CurrentHeight() * height);
    const float length = glm::length(direction);
    // No direction means nothing stands in the way, so the answer is yes, whereas values that are
    // not finite were answered with no.
    if (!(length > 1e-6f)) return true;
    const Layers& layers = Layers::Get();
    const uint32_t mask = static_cast<uint32_t>(layers.CoverLayerMasks | layers.SceneLayerMasks);
    // Several hits are gathered, because the first may be one of those skipped below and hide a
    // real obstacle behind it.
    engine::RaycastHit hits[8];
    const int count = engine::Physics::RaycastNonAlloc(origin, direction / length, hits, distance, mask,
                                                       engine::QueryTriggers::Ignore);
    for (int i = 0; i < count; ++i) {
        const engine::Node* hitNode = hits[i].GetNode();
        // The character's own colliders do not block it, and on the next line neither do other
        // characters. Whatever hit is left blocks the way, so the order of the hits does not
        // matter.
        if (hitNode && hitNode->IsChildOf(*GetNode())) continue;
        if (hitNode && hitNode->Layer() == layers.CharacterLayer) continue;
        return false;
    }
    return true;
}

void CharacterMotor::StopAI() {
    // Tells one graph of the death and then stops them all. The event goes to the first live entry
    // of `BTOs`, or of `FSMOs` when `BTOs` has none, and it is sent before the stopping so that
    // the graph is still there to receive it. Entries whose runner is gone are skipped.
    engine::GraphOwner* first = nullptr;
    for (const auto& owner : BTOs) {
        if ((first = owner.Get())) break;
    }
    if (!first) {
        for (const auto& owner : FSMOs) {
            if ((first = owner.Get())) break;
        }
    }
    if (first) first->SendEvent("OnDead");
    for (const auto& owner : BTOs) {
        if (engine::GraphOwner* runner = owner.Get()) runner->StopBehaviour();
    }
    for (const auto& owner : FSMOs) {
        if (engine::GraphOwner* runner = owner.Get()) runner->StopBehaviour();
    }
}

bool CharacterMotor::IsShutdown() const {
    // The motor's own flag or a buff that takes away control is enough. `SetIsShutdown(false)`
    // clears only the flag, so this can stay true while such a buff lasts.
    if (_isShutdown) return true;
    const ActorBuffManager* buffs = actor_ ? actor_->ActorBuffManager.get() : nullptr;
    return buffs && buffs->IsLoseControl();
}

void CharacterMotor::SetIsShutdown(bool value) {
    // Listeners are called when the flag changes, not when the same value is set again. They run
    // before the new value is stored, so a listener that reads the flag through `IsShutdown` still
    // meets the old one.
    if (value != _isShutdown) {
        for (ICharacterActionListener* listener : _actionListeners) {
            if (value)
                listener->OnEnterShutdown();
            else
                listener->OnLeaveShutdown();
        }
    }
    _isShutdown = value;
}

bool CharacterMotor::IsFrozen() const {
    // Freezing is held by the buffs alone, with no flag in the motor, so a character without an
    // actor or a buff manager is not frozen.
    const ActorBuffManager* buffs = actor_ ? actor_->ActorBuffManager.get() : nullptr;
    return buffs && buffs->IsFrozen();
}

void CharacterMotor::SetIsMadness(bool value) {
    // The same order as for shutdown: a change is announced first and stored afterwards, and
    // setting the same value again is silent.
    if (value != _isMadness) {
        for (ICharacterActionListener* listener : _actionListeners) {
            if (value)
                listener->OnEnterMadness();
            else
                listener->OnLeaveMadness();
        }
    }
    _isMadness = value;
}

BaseGun* CharacterMotor::activeGun() const {
    // Once a weapon change has left the unequipped state, the weapon in hand decides. Before that
    // the configured weapon stands in, provided the character counts as equipped. The result may
    // be null, so callers test it.
    if (_weaponEquipState != WeaponEquipState::Unequipped) return _equippedWeapon.Gun();
    return IsEquipped ? Weapon.Gun() : nullptr;
}

void CharacterMotor::OnInvisible() {
    IsInvisible = true;
    // Works on the list made by `Init`, testing each entry because a renderer may have been
    // destroyed since. The gun is told separately so that it can hide its own parts.
    for (const auto& renderer : _activeRenderers) {
        if (renderer) renderer->SetEnabled(false);
    }
    if (BaseGun* gun = activeGun()) gun->OnInvisible();
}

void CharacterMotor::OnVisible() {
    IsInvisible = false;
    // Turns on the same list that `OnInvisible` turned off; renderers that were off at `Init` stay
    // off.
    for (const auto& renderer : _activeRenderers) {
        if (renderer) renderer->SetEnabled(true);
    }
    if (BaseGun* gun = activeGun()) gun->OnVisible();
}

void CharacterMotor::AskForLateUpdate(CharacterCamera* camera) {
    // One camera is remembered at a time: a later request replaces the earlier one, and the start
    // of a new life clears it.
    _lateUpdateCamera = camera;
}

}  // namespace game
