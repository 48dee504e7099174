/*
 * Runs a ShooterManager over the animated pose and undoes its turns a frame later. Awake makes the
 * manager, Start starts it and collects the bones to guard, and LateUpdate saves their rotations,
 * hands over the motor's aim state and lets the manager pose them. The next Update puts the saved
 * rotations back. The flag hasSaved_ ties the two halves together, so that each save is restored
 * at most once.
 */
#include "game/actors/AimIK.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ShooterManager.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::HumanBodyBones;

AimIK::AimIK() {
    RegisterMessage("OnSpawned", &AimIK::OnSpawned);
}

// The manager and the bones belong to the character it was made for: a copy makes its own in Awake.
AimIK::AimIK(const AimIK& other)
    : engine::ComponentOf<AimIK>(other),
      SmoothArmIKRotation(other.SmoothArmIKRotation),
      MaxAimAngle(other.MaxAimAngle),
      MinDistanceToAim(other.MinDistanceToAim),
      CheckAimRadius(other.CheckAimRadius),
      LeftHandPositionOffset(other.LeftHandPositionOffset),
      LeftHandRotationOffset(other.LeftHandRotationOffset) {}

// Defined here, where ShooterManager is a complete type, because the header only declares it and
// the unique_ptr needs the full type to delete it.
AimIK::~AimIK() = default;

void AimIK::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "SmoothArmIKRotation", SmoothArmIKRotation);
    FieldReader::Read(fields, "MaxAimAngle", MaxAimAngle);
    FieldReader::Read(fields, "MinDistanceToAim", MinDistanceToAim);
    FieldReader::Read(fields, "CheckAimRadius", CheckAimRadius);
    FieldReader::Read(fields, "LeftHandPositionOffset", LeftHandPositionOffset);
    FieldReader::Read(fields, "LeftHandRotationOffset", LeftHandRotationOffset);
    SmoothArmIKRotation = std::max(SmoothArmIKRotation, 0.0f);
    MaxAimAngle = std::clamp(MaxAimAngle, 0.0f, 180.0f);
    MinDistanceToAim = std::max(MinDistanceToAim, 0.0f);
    CheckAimRadius = std::max(CheckAimRadius, 0.0f);
}

void AimIK::Awake() {
    actor_ = GetComponent<Actor>();
    motor_ = GetComponent<CharacterMotor>();
    if (!actor_) return;
    // The tuning values are copied once, so Load has to run before Awake: a later change to this
    // component's fields does not reach the manager.
    manager_ = std::make_unique<ShooterManager>(actor_.Get());
    manager_->smoothArmIKRotation = SmoothArmIKRotation;
    manager_->maxAimAngle = MaxAimAngle;
    manager_->minDistanceToAim = MinDistanceToAim;
    manager_->checkAimRadius = CheckAimRadius;
    manager_->ikPositionOffsetL = LeftHandPositionOffset;
    manager_->ikRotationOffsetL = LeftHandRotationOffset;
}

void AimIK::OnEnable() {
    if (CharacterMotor* motor = motor_.Get()) motor->HasExternalAimIK = true;
    if (manager_) manager_->headTrack.OnEnableHook();
}

void AimIK::OnDisable() {
    if (CharacterMotor* motor = motor_.Get()) motor->HasExternalAimIK = false;
    // No Update follows while the component is disabled, so the last turn is taken off here.
    restoreBones();
}

void AimIK::Start() {
    if (!manager_ || !motor_) return;
    manager_->OnStart();
    // The bones the manager may turn: the spine list and the head, both arms and both hands.
    boneCount_ = 0;
    auto add = [this](engine::Node* bone) {
        // A bone past the twelfth is left out and so is not restored. The head and the six arm
        // bones take seven slots, which leaves five for distinct spine bones. The duplicate check
        // keeps a head that is also in the spine list from using two.
        if (!bone || boneCount_ >= kMaxBones) return;
        for (int i = 0; i < boneCount_; ++i) {
            if (bones_[static_cast<size_t>(i)].Get() == bone) return;
        }
        bones_[static_cast<size_t>(boneCount_++)] = bone;
    };
    for (const auto& bone : manager_->headTrack.spine) add(bone.Get());
    add(manager_->headTrack.head.Get());
    if (engine::Animator* rig = manager_->animator(); rig && rig->IsHuman()) {
        for (HumanBodyBones bone :
             {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand,
              HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand}) {
            add(rig->GetBoneTransform(bone));
        }
    }
}

void AimIK::Update() {
    restoreBones();
}

void AimIK::LateUpdate() {
    if (!manager_ || !manager_->isStarted) return;
    CharacterMotor* motor = motor_.Get();
    // Leaving before the save keeps hasSaved_ false, so a suspended frame has nothing to restore.
    if (!motor || (GameWorld::Instance && GameWorld::Instance->IsSuspended)) return;
    // The save must come before OnLateUpdate: taken after it, the saved rotations would include
    // the turn and restoring them would undo nothing.
    saveBones();
    manager_->AimPosition = motor->AimTarget();
    manager_->IsAiming = motor->WasAimingGun();
    manager_->IsZooming = motor->WasZooming();
    manager_->OnLateUpdate();
}

void AimIK::OnSpawned() {
    if (!manager_) return;
    // The old life's turn comes off before the weights behind it are cleared.
    restoreBones();
    ShooterManager& m = *manager_;
    m.aimWeight = m.rightRotationWeight = m.lIKWeight = 0.0f;
    m.aimTimming = m.currentShotTime = 0.0f;
    m.aimConditions = m.IsAimBlocking = false;
    m.headTrack.ResetValues();
    m.headTrack.temporaryLookTime = 0.0f;
}

void AimIK::saveBones() {
    for (int i = 0; i < boneCount_; ++i) {
        // A bone that is gone is skipped but keeps its slot, so bones_ and saved_ stay matched by
        // index.
        if (engine::Node* bone = bones_[static_cast<size_t>(i)].Get())
            saved_[static_cast<size_t>(i)] = bone->LocalRotation();
    }
    hasSaved_ = true;
}

void AimIK::restoreBones() {
    if (!hasSaved_) return;
    // Cleared first, so a second call, such as OnDisable after Update, does not write an old pose
    // over a newer one.
    hasSaved_ = false;
    for (int i = 0; i < boneCount_; ++i) {
        engine::Node* bone = bones_[static_cast<size_t>(i)].Get();
        if (bone && bone->LocalRotation() != saved_[static_cast<size_t>(i)])
            bone->SetLocalRotation(saved_[static_cast<size_t>(i)]);
    }
}

}  // namespace game
