/*
 * Steers the drone by comparing its position with a goal that Goal() derives from the player's
 * cover state and the last goal. OnUpdate then teleports it, runs it on or ends the run, by
 * distance. lastTargetPos_ and lastPlayerDis_ link the ticks: they are written while the drone
 * travels and read by the next Goal() call.
 */
#include "game/ai/tasks/DroneMove.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Mathf.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Cover.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/data/ActorInfo.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// How fast the drone's speed follows its wanted speed, per tick, and the wanted speed per unit of distance
// to the goal in the open.
constexpr float SpeedBlend = 0.2f;
// A goal 2 units away asks for a speed of 10; if that distance held, a drone at rest would reach
// 2, 3.6, then 4.88 in three ticks.
constexpr float SpeedPerDistance = 5.0f;
// How far in front of the cover the drone waits: at a corner, and before the middle of any other cover.
constexpr float CornerForward = 1.0f;
constexpr float CoverForward = 1.5f;

bool IsLiving(const Actor* player) {
    return player && player->IsAliving();
}

}  // namespace

void DroneMove::Fields(engine::TaskFields& fields) {
    fields.Param("keepDistance", keepDistance_);
    fields.Setting("TransportDis", transportDis_);
    fields.Setting("RotateSpeed", rotateSpeed_);
    fields.Setting("MaxDistance", maxDistance_);
    fields.Setting("TargetChange", targetChange_);
}

std::string DroneMove::OnAwake() {
    if (GameWorld::Instance) player_ = GameWorld::Instance->CurrentPlayer.Get();
    // Seeds the remembered goal, so that a first Goal() call that keeps it does not send the drone
    // to the world origin.
    if (const Actor* player = player_.Get()) lastTargetPos_ = player->FeetPosition();
    return {};
}

void DroneMove::OnStart() {
    movement_ = TaskRules::Movement(*Agent());
    if (!IsLiving(player_.Get()) || !movement_) EndAction(false);
}

// Changes no state itself; OnUpdate stores the result once the drone is under way.
glm::vec3 DroneMove::Goal(const Actor& player, glm::vec3 at) const {
    glm::vec3 goal = lastTargetPos_;
    engine::NavMeshHit hit;
    const glm::vec3 playerAt = player.GetNode()->Position();
    const Cover* cover = player.Cover();
    if (!cover) {
        // If the drone was 5 from the player last tick, 4.8 now keeps the old goal and 5.2 takes a
        // new one. When sampling fails, the old goal also stays.
        if (glm::distance(at, playerAt) > lastPlayerDis_ &&
            engine::NavMesh::SamplePosition(playerAt, hit, maxDistance_, engine::NavMesh::AllAreas))
            goal = hit.position;
        return goal;
    }
    const CharacterMotor* motor = player.Motor();
    // True only with a motor present, which is what lets the corner tests below dereference it.
    const bool tall = motor && motor->IsInTallCover();
    if (tall && motor->IsNearLeftCorner()) {
        goal = cover->LeftCorner(at.y, 0.0f) + cover->Left() + cover->Forward() * CornerForward;
    } else if (tall && motor->IsNearRightCorner()) {
        goal = cover->RightCorner(at.y, 0.0f) + cover->Right() + cover->Forward() * CornerForward;
    } else {
        goal = cover->GetNode()->Position() + cover->Forward() * CoverForward;
    }
    // A goal already within keepDistance is not snapped, so the navmesh cannot move it away from a
    // drone that has arrived.
    if (glm::distance(at, goal) > keepDistance_.Value() &&
        engine::NavMesh::SamplePosition(goal, hit, maxDistance_, engine::NavMesh::AllAreas))
        goal = hit.position;
    return goal;
}

void DroneMove::OnUpdate() {
    const Actor* player = player_.Get();
    if (!IsLiving(player)) {
        EndAction(false);
        return;
    }
    CharacterMotor* agent = Agent();
    const glm::vec3 at = agent->GetNode()->Position();
    const glm::vec3 goal = Goal(*player, at);
    const float d = glm::distance(at, goal);
    // Measured to the goal, not to the player. The stop comes first, so the old run order does not
    // outlive the teleport.
    if (d > transportDis_) {
        movement_->ToStopMoving();
        agent->InputLeaveTeleportPosition(goal);
        EndAction(false);
        return;
    }
    const CharacterMotor* playerMotor = player->Motor();
    const bool playerInCover = playerMotor && playerMotor->IsInCover();
    if (d > keepDistance_.Value()) {
        if (Actor* drone = agent->Actor()) {
            // In cover the wanted speed is the record's, or zero without a record; in the open it
            // grows with the distance.
            const float wanted =
                playerInCover ? (drone->Info ? drone->Info->SpeedWithoutAnim : 0.0f) : d * SpeedPerDistance;
            drone->CurrentSpeedWithoutAnim =
                engine::Mathf::Lerp(drone->CurrentSpeedWithoutAnim, wanted, SpeedBlend);
        }
        // A small shift of the goal does not re-order a drone already on its way.
        if (!(agent->IsMoving() && glm::distance(goal, lastTargetPos_) < targetChange_)) {
            movement_->ToRunTo(goal);
            agent->SetBodyTarget(goal, rotateSpeed_);
        }
        lastTargetPos_ = goal;
        // Refreshed on each travelling tick, with maxDistance_ as the floor: by default, 5 away
        // stores 5 and 2 away stores 3.
        lastPlayerDis_ = std::max(glm::distance(player->GetNode()->Position(), at), maxDistance_);
        return;
    }
    movement_->ToStopMoving();
    EndAction(playerInCover);
}

}  // namespace game
