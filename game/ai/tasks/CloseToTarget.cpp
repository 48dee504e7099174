/*
 * Chases a moving target by working out a fresh destination on each update and ordering the
 * movement there. The checks run in a fixed order: own life, time limit, target, arrival, roll,
 * then the run order. The movement is fetched at each start, while the roll cooldown carries over
 * from one run to the next.
 */
#include "game/ai/tasks/CloseToTarget.h"

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/ActorUtils.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"

namespace game {

void CloseToTarget::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Param("keepDistance", keepDistance_);
    fields.Setting("UntileRaycast", untileRaycast_);
    fields.Setting("RotateSpeed", rotateSpeed_);
    fields.Setting("UseTargetCoverPos", useTargetCoverPos_);
    fields.Setting("Aim", aim_);
    fields.Setting("RandomRoll", randomRoll_);
    fields.Setting("RollProb", rollProb_);
    fields.Setting("RollCD", rollCD_);
    fields.Setting("RollRandomAngle", rollRandomAngle_);
    fields.Setting("UseDuration", useDuration_);
    fields.Setting("Duration", duration_);
    fields.Setting("CheckVirtualHead", checkVirtualHead_);
}

std::string CloseToTarget::Label() const {
    const CharacterMotor* target = TaskRules::Target(target_);
    const engine::Node* node = target ? target->GetNode() : nullptr;
    if (!node) return "Close To Target";
    return "Close To " + node->Name();
}

void CloseToTarget::OnStart() {
    movement_ = TaskRules::Movement(*Agent());
    startTime_ = TaskRules::Now();
    // OnUpdate uses movement_ without a null test, so a run without one must end here.
    if (!movement_) EndAction(false);
}

void CloseToTarget::OnUpdate() {
    CharacterMotor* agent = Agent();
    const Actor* actor = agent->Actor();
    if (!actor || !actor->IsAlive()) {
        EndAction(false);
        return;
    }
    // Tested before the target, so a run whose time is up succeeds even if the target was lost in
    // the same tick.
    if (useDuration_ && TaskRules::Now() - startTime_ >= duration_) {
        movement_->ToStopMoving();
        EndAction(true);
        return;
    }
    if (aim_) agent->InputAim();
    if (!TaskRules::IsValidTarget(target_)) {
        EndAction(false);
        return;
    }
    CharacterMotor* target = TaskRules::Target(target_);
    engine::Node* node = agent->GetNode();
    const glm::vec3 targetPosition = target->GetNode()->Position();
    targetPos_ = useTargetCoverPos_ && target->Cover() ? target->CoverAimPosition() : targetPosition;
    engine::NavMeshHit hit;
    // Snaps the destination to the navmesh within 2 units; when nothing is that near, the
    // unsnapped point is kept.
    if (engine::NavMesh::SamplePosition(targetPos_, hit, 2.0f, engine::NavMesh::AllAreas))
        targetPos_ = hit.position;

    // Arrival is measured to the target itself, not to targetPos_, even when the agent runs to the
    // cover aim point.
    const float d = checkVirtualHead_ ? glm::distance(agent->VirtualHead(), target->VirtualHead())
                                      : glm::distance(node->Position(), targetPosition);
    const float keep = keepDistance_.Value();
    if (d <= keep) {
        if (untileRaycast_) {
            const glm::vec3 from = agent->VirtualHead();
            const glm::vec3 toward = target->VirtualHead() - from;
            const float length = glm::length(toward);
            // The length test avoids a division by zero when both heads coincide. A hit on the
            // scene returns without ending the task or giving a new order, so the line is tested
            // again on the next update.
            if (length > 0.0f &&
                engine::Physics::Raycast(from, toward / length, keep,
                                         static_cast<uint32_t>(Layers::Get().SceneLayerMasks)))
                return;
        }
        movement_->ToStopMoving();
        EndAction(true);
        return;
    }
    // A roll in progress gets no new orders, though the arrival and time checks above still apply.
    if (agent->IsRolling()) return;
    // With a RollCD of 5, a roll at time 12 allows the next from 17.
    if (randomRoll_ && TaskRules::Now() - lastRollTime_ >= rollCD_) {
        float lessAngle = 0.0f;
        // The draw is made only when the target passes the sight check. A lost draw leaves
        // lastRollTime_ alone, so the chance is taken again on the next update instead of after
        // another cooldown.
        if (ActorUtils::CheckTargetInAngleDistance(target->Actor(), agent->HeadPosition(),
                                                   agent->BodyForward(), 100.0f, 180.0f, true, lessAngle) &&
            engine::Random::Value() < rollProb_) {
            lastRollTime_ = TaskRules::Now();
            const float yaw = Util::HorizontalAngle(agent->BodyForward());
            agent->InputRoll(Util::RandomUnobstructedAngle(
                node, node->Position() + glm::vec3(0.0f, 0.5f, 0.0f), yaw, rollRandomAngle_, 2.0f, 10));
            return;
        }
    }
    movement_->ToRunTo(targetPos_);
    agent->SetBodyTarget(targetPos_, rotateSpeed_);
}

}  // namespace game
