/*
 * Runs an aim shared by two objects: the agent, which is given the target and a distance range,
 * and the character motor of its actor, which turns, aims and holds the gun. OnStart sets up the
 * aim point, duration and warning; OnUpdate turns the point with Aim::AimTurn, drives both objects
 * and places an optional marker where the line of fire ends. OnStop clears the agent's horizontal
 * move and gives the marker back. The marker template is kept between runs, whereas a marker
 * belongs to one run.
 */
#include "game/ai/tasks/AirAim.h"

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/Aim.h"
#include "game/ai/tasks/AimWarnings.h"
#include "game/combat/BaseGun.h"
#include "game/core/Layers.h"
#include "game/menu/GuideManager.h"
#include "game/world/BattleManager.h"

namespace game {

void AirAim::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Setting("DurationMin", durationMin_);
    fields.Setting("DurationMax", durationMax_);
    fields.Setting("RotateSpeed", rotateSpeed_);
    fields.Setting("WarningGuideDelay", warningGuideDelay_);
    fields.Setting("SendEnemyWarningGuide", sendEnemyWarningGuide_);
    fields.Setting("AimFirstPos", aimFirstPos_);
    fields.Setting("UseFireDelay", useFireDelay_);
    fields.Setting("FireTipType", fireTipType_, EnemyFireTipType::None, EnemyFireTipType::ExclamationMark);
    fields.Setting("TipType", tipType_, EnemyHighTipType::DependOnWeapon, EnemyHighTipType::Strafe);
    fields.Setting("ShowExplosionWarning", showExplosionWarning_);
    fields.Setting("KeepDistance", keepDistance_);
    fields.Setting("MaxDistance", maxDistance_);
    fields.Setting("TargetPreview", targetPreview_);
    fields.Setting("TargetRadius", targetRadius_);
}

CharacterMotor* AirAim::motor() const {
    // The motor is looked up on each call instead of being stored, so callers must be ready for
    // null when the agent has no actor.
    const Actor* actor = Agent()->GetActor();
    return actor ? actor->Motor() : nullptr;
}

engine::Node* AirAim::Preview() const {
    return targetPreviewInst_.Get();
}

void AirAim::OnStart() {
    CharacterMotor* m = motor();
    if (!m) {
        EndAction(false);
        return;
    }
    startTime_ = TaskRules::Now();
    // As the ground aim: the aim point starts straight ahead of the character at the target's distance.
    const glm::vec3 position = m->GetNode()->Position();
    const CharacterMotor* target = TaskRules::Target(target_);
    const float distance = target ? glm::length(target->HeadPosition() - position) : 1.0f;
    currentAim_ = position + m->GetNode()->Forward() * distance;
    duration_ = engine::Random::Range(durationMin_, durationMax_);
    guideOver_ = false;
    // The duration must be complete before the warning is raised, and the marker's spawn time is
    // later derived from it as well.
    duration_ += TaskRules::TimeSlowFireDelay(*m, useFireDelay_);
    firstAimOver_ = false;
    AimWarnings::AimStart(*m, showExplosionWarning_, fireTipType_, tipType_, duration_);
    if (!previewLookedUp_ && !targetPreview_.empty()) {
        // The flag is set before the load, so a missing template is reported once and not searched
        // for again on later runs.
        previewLookedUp_ = true;
        previewTemplate_ = engine::TemplateLibrary::Load(targetPreview_);
        if (!previewTemplate_)
            engine::Log::Warning("AirAim: no effect template '{}' for the target preview; no ground marker",
                                 targetPreview_);
    }
}

void AirAim::OnUpdate() {
    CharacterMotor* m = motor();
    const float now = TaskRules::Now();
    if (sendEnemyWarningGuide_ && !guideOver_ && now - startTime_ >= warningGuideDelay_) {
        guideOver_ = true;
        GuideManager::Instance().OnGuideEvent(GuideEvent::EnemyWarning);
    }
    const Actor* actor = Agent()->GetActor();
    // The motor found in OnStart may be gone by now, so it is checked again before anything below
    // uses it.
    if (!m || !actor || !actor->IsAlive() || !TaskRules::IsValidTarget(target_)) {
        EndAction(false);
        return;
    }
    const glm::vec3 head = TaskRules::Target(target_)->HeadPosition();
    Aim::AimTurn(*m, currentAim_, head, rotateSpeed_);
    m->InputAim();
    TaskRules::ReadyWeapon(*m);
    // aimFirstPos_ freezes only what the motor is given. The agent's own AimTarget call below
    // still receives the current head position on every tick.
    if (!aimFirstPos_ || !firstAimOver_) {
        m->SetBodyTarget(head, rotateSpeed_);
        m->SetAimTarget(currentAim_);
        firstAimOver_ = true;
    }
    Agent()->AimTarget(head, keepDistance_, maxDistance_);
    // This must follow the motor's aim update, because the marker is placed from the motor's aim
    // target and not from currentAim_.
    if (previewTemplate_) placePreview(*m);
    if (BaseGun* gun = m->Weapon.Gun(); gun && gun->CheckHitFriend()) {
        EndAction(false);
        return;
    }
    if (m->IsReloading()) {
        EndAction(false);
        return;
    }
    if (now - startTime_ >= duration_) EndAction(true);
}

void AirAim::placePreview(CharacterMotor& m) {
    const glm::vec3 from = m.GunOrigin();
    const glm::vec3 to = m.AimTarget();
    glm::vec3 position = to;
    const glm::vec3 line = to - from;
    const float length = glm::length(line);
    engine::RaycastHit hit;
    // The length test keeps the division away from zero. The ray stops at the aim point, so
    // scenery behind it is ignored and the marker then sits at the aim point itself. On a hit it
    // moves to the surface, raised by PreviewLift.
    if (length > 1e-5f && engine::Physics::Raycast(from, line / length, hit, length,
                                                   static_cast<uint32_t>(Layers::Get().SceneLayerMasks),
                                                   engine::QueryTriggers::Ignore))
        position = hit.point + glm::vec3(0.0f, PreviewLift, 0.0f);
    // A living marker is only moved. A new one is requested when the handle no longer resolves,
    // which covers both the first tick and a marker that has vanished during the run.
    if (engine::Node* marker = targetPreviewInst_.Get()) {
        marker->SetPosition(position);
        return;
    }
    if (!BattleManager::Current) return;
    // The quaternion takes w first, so this is the identity rotation. The time passed is one more
    // than the whole aim, 3 for an aim of 2, and OnStop normally returns the marker sooner.
    engine::Node* marker = BattleManager::Current->GameFxSpawner(
        previewTemplate_, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), duration_ + 1.0f);
    if (!marker) return;
    marker->SetLocalScale(glm::vec3(targetRadius_));
    targetPreviewInst_ = engine::Handle<engine::Node>(marker);
}

void AirAim::OnStop(bool interrupted) {
    // The motor can be null here, for example after OnStart failed for lack of one. The steps
    // below do not need it and run for every kind of stop.
    if (CharacterMotor* m = motor(); m && interrupted) AimWarnings::AimInterrupted(*m, fireTipType_);
    Agent()->SetHMove(0.0f);
    // Only a marker that is still active is handed back, and only while a battle manager exists.
    // The handle is cleared in either case, so the next run cannot move a marker from this one.
    if (engine::Node* marker = targetPreviewInst_.Get();
        marker && marker->ActiveInHierarchy() && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(marker, 0.0f);
    targetPreviewInst_ = engine::Handle<engine::Node>();
}

}  // namespace game
