// The navigation world's agents: crowd members added, steered, stepped and read back to their nodes.
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/nav/detail/NavWorldDetail.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Slack on the stopping distance, so that an agent with a stopping distance of 0 still arrives
// without hitting the target exactly.
constexpr float kArriveTolerance = 0.01f;

}  // namespace

// Translates the agent's fields into crowd parameters; the ranges scale with the capped radius.
// With crowdRadius_ at 1, an agent of radius 3 gets radius 1, a neighbour range of 12 and a path
// optimisation range of 30.
void NavWorld::FillParams(const NavMeshAgent& agent, dtCrowdAgentParams& params) {
    params = dtCrowdAgentParams{};
    // The crowd's neighbour grid is made for members up to its radius: a larger one would fill the grid
    // and look for neighbours over ever more cells.
    const float radius = std::min(agent.radius_, crowdRadius_);
    params.radius = radius;
    params.height = agent.height_;
    params.maxAcceleration = agent.acceleration_;
    params.maxSpeed = agent.speed_;
    params.collisionQueryRange = radius * 12.0f;
    params.pathOptimizationRange = radius * 30.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.separationWeight = 2.0f;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = static_cast<unsigned char>(FilterFor(agent.areaMask_));
}

// Gives the agent a crowd slot at its node's position. When the crowd is full, crowdIndex_ stays
// negative, which the other agent methods test before they touch the crowd.
void NavWorld::AddAgent(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0) return;
    dtCrowdAgentParams params;
    FillParams(agent, params);
    const glm::vec3 position = agent.GetNode()->Position();
    const glm::vec3 placed = CrowdPlacement(position);
    const int index = crowd_->addAgent(ToDetour(placed), &params);
    if (index < 0) {
        Log::Warning("NavMesh: no room for the agent of {0} (at most {1} agents)", agent.Name(),
                     settings_.maxAgents);
        return;
    }
    // The list is indexed by crowd slot, so entry i and crowd_->getAgent(i) are the same agent.
    crowdAgents_[index] = &agent;
    agent.crowdIndex_ = index;
    agent.paramsDirty_ = false;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    agent.onNavMesh_ = ag->state == DT_CROWDAGENT_STATE_WALKING;
    agent.nextPosition_ = agent.onNavMesh_ ? FromDetour(ag->npos) : position;
    agent.lastWritten_ = position;
    // A new crowd member has no target. An agent that was still under way before a rebuild or a
    // warp asks for its old destination again.
    if (agent.hasPath_ && !agent.arrived_) AgentSetDestination(agent, agent.destination_);
}

glm::vec3 NavWorld::CrowdPlacement(const glm::vec3& position) const {
    // Detour turns positions into tile numbers with a cast to int; a point farther than the placement
    // search from the mesh is placed nowhere whether it is 10 m or 1e30 m away.
    const float* reach = crowd_->getQueryHalfExtents();
    glm::vec3 placed;
    // The extra 1 keeps a clamped point outside the search reach. On an axis where the mesh runs
    // from 0 to 50 and the reach is 2, the range is -3 to 53: 1e30 becomes 53 and still finds no
    // polygon, and a NaN becomes -3.
    for (int k = 0; k < 3; ++k) {
        const float low = meshMin_[k] - reach[k] - 1.0f;
        const float high = meshMax_[k] + reach[k] + 1.0f;
        placed[k] = IsFinite(position[k]) ? std::clamp(position[k], low, high) : low;
    }
    return placed;
}

// Leaves hasPath_ and destination_ alone so that AddAgent can resume the path. The slot is set to
// null, not erased, because the other indices must hold and Deactivate is looping over the list
// while it calls this.
void NavWorld::RemoveAgent(NavMeshAgent& agent) {
    if (agent.crowdIndex_ < 0) return;
    crowd_->removeAgent(agent.crowdIndex_);
    crowdAgents_[agent.crowdIndex_] = nullptr;
    agent.crowdIndex_ = -1;
    agent.onNavMesh_ = false;
    agent.pathPending_ = false;
    agent.velocity_ = agent.desiredVelocity_ = glm::vec3(0.0f);
}

// Snaps the target to the nearest polygon the agent's filter allows and stores the snapped point
// as the destination. The path fields change only after the crowd accepts the request, so a
// refused target leaves the previous path in place.
bool NavWorld::AgentSetDestination(NavMeshAgent& agent, glm::vec3 target) {
    if (agent.crowdIndex_ < 0) return false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
    // Pending parameters go in first, because the filter read below must match the agent's current
    // area mask.
    if (agent.paramsDirty_) {
        dtCrowdAgentParams params;
        FillParams(agent, params);
        crowd_->updateAgentParameters(agent.crowdIndex_, &params);
        agent.paramsDirty_ = false;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
    if (!NearestPoly(target, extents_, filter, ref, nearest)) {
        Log::Warning("NavMeshAgent of {0}: SetDestination target ({1}, {2}, {3}) is not near the navmesh",
                     agent.Name(), target.x, target.y, target.z);
        return false;
    }
    if (!crowd_->requestMoveTarget(agent.crowdIndex_, ref, nearest)) return false;
    // Lifts a braking limit that StepCrowd may have set for the previous target.
    ag->params.maxSpeed = agent.speed_;
    agent.destination_ = FromDetour(nearest);
    agent.hasPath_ = true;
    agent.pathPending_ = true;
    agent.arrived_ = false;
    return true;
}

void NavWorld::AgentResetPath(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0) crowd_->resetMoveTarget(agent.crowdIndex_);
}

// Moves the agent by removing it and adding it again at the new place. The search comes first, so
// a position away from the mesh returns false with the agent untouched.
bool NavWorld::AgentWarp(NavMeshAgent& agent, glm::vec3 position) {
    if (agent.crowdIndex_ < 0) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    const dtQueryFilter* filter =
        crowd_->getFilter(crowd_->getAgent(agent.crowdIndex_)->params.queryFilterType);
    if (!NearestPoly(position, crowd_->getQueryHalfExtents(), filter, ref, nearest)) return false;
    RemoveAgent(agent);
    Node* node = agent.GetNode();
    const glm::vec3 keep = node->Position();
    // AddAgent reads the node's position, so the node has to move before it, even when
    // updatePosition_ is off and the old position is put back afterwards.
    node->SetPosition(FromDetour(nearest));
    AddAgent(agent);
    if (!agent.updatePosition_) node->SetPosition(keep);
    // Without this StepCrowd would take the warp for a move made from outside.
    agent.lastWritten_ = node->Position();
    return agent.crowdIndex_ >= 0;
}

// Slides the corridor along the mesh towards the position, so a point behind a wall ends at the
// wall. The position is read back from the corridor for that reason.
void NavWorld::AgentSetNextPosition(NavMeshAgent& agent, glm::vec3 position) {
    if (agent.crowdIndex_ < 0 || !IsFinite(position)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    ag->corridor.movePosition(ToDetour(position), query_, crowd_->getFilter(ag->params.queryFilterType));
    dtVcopy(ag->npos, ag->corridor.getPos());
    agent.nextPosition_ = FromDetour(ag->npos);
}

void NavWorld::AgentSetVelocity(NavMeshAgent& agent, glm::vec3 velocity) {
    if (agent.crowdIndex_ < 0 || !IsFinite(velocity)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    // Overwrites the current velocity, not the desired one; the next crowd step accelerates from
    // here.
    dtVcopy(ag->vel, ToDetour(velocity));
}

void NavWorld::AgentPath(const NavMeshAgent& agent, NavMeshPath& path) const {
    path.ClearCorners();
    if (agent.crowdIndex_ < 0 || !agent.hasPath_) return;
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    // An arrived agent has a velocity target instead of a valid one, but its corridor still leads
    // to the destination. While a path is pending the result stays empty.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID && !agent.arrived_) return;
    int corners = 0;
    query_->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                             ag->corridor.getPathCount(), straight_, straightFlags_, nullptr, &corners,
                             kMaxPathPolys);
    for (int i = 0; i < corners; ++i) path.corners_.push_back(FromDetour(&straight_[i * 3]));
    path.status_ = agent.pathStatus_;
}

// Length of the way left along the crowd's corners, or -1 when it is unknown. The crowd keeps only
// the next few corners, so the sum counts only if the last one is the end of the path. From
// (0,0,0) over (3,0,0) to an end at (3,0,4) it is 3 + 4 = 7.
float NavWorld::StraightDistance(const dtCrowdAgent& ag) const {
    if (ag.ncorners == 0) return dtVdist(ag.npos, ag.corridor.getTarget());
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
    float distance = dtVdist(ag.npos, &ag.cornerVerts[0]);
    for (int i = 1; i < ag.ncorners; ++i)
        distance += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
    return distance;
}

// One crowd step: takes over changes made to agents and nodes, settles arrival and braking, steps
// the crowd, then reads the results back. Speed limits must be set before the update to count in
// this step.
void NavWorld::StepCrowd(float dt) {
    for (NavMeshAgent* agent : crowdAgents_) {
        if (!agent) continue;
        if (agent->paramsDirty_) {
            dtCrowdAgentParams params;
            FillParams(*agent, params);
            crowd_->updateAgentParameters(agent->crowdIndex_, &params);
            agent->paramsDirty_ = false;
        }
        dtCrowdAgent* ag = crowd_->getEditableAgent(agent->crowdIndex_);
        if (agent->updatePosition_) {
            const glm::vec3 now = agent->GetNode()->Position();
            // A node moved by other code since the last write takes its crowd member along; a
            // non-finite position is refused by the callee.
            if (!(glm::distance(now, agent->lastWritten_) <= 1e-4f)) AgentSetNextPosition(*agent, now);
        }
        // Starts again from full speed, so a braking limit lasts only while it is worked out anew
        // below.
        ag->params.maxSpeed = agent->speed_;
        if (!agent->hasPath_ || agent->arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        const float remaining = StraightDistance(*ag);
        if (remaining < 0.0f) continue;
        if (remaining <= agent->stoppingDistance_ + kArriveTolerance) {
            agent->arrived_ = true;
            const float zero[3] = {0, 0, 0};
            // A zero velocity request replaces the path target, so the crowd slows the agent down
            // within its acceleration. ReadBack then sees the velocity state.
            crowd_->requestMoveVelocity(agent->crowdIndex_, zero);
        } else if (agent->autoBraking_) {
            const float room = remaining - agent->stoppingDistance_;
            // The highest speed that can still stop within the room left, v = sqrt(2 * a * d).
            // With acceleration 8 and 0.25 left it is 2. The lower bound of 0.25, or the agent's
            // speed if that is less, keeps it from creeping ever slower short of the target.
            const float braking = std::sqrt(2.0f * agent->acceleration_ * room);
            ag->params.maxSpeed = std::clamp(braking, std::min(agent->speed_, 0.25f), agent->speed_);
        }
    }
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* agent : crowdAgents_) {
        if (agent) ReadBack(*agent, dt);
    }
}

// Copies the crowd's result into the agent and, where the agent allows it, into its node. Runs
// after the crowd update, once per step, so a frame cut into several steps turns the node a little
// in each.
void NavWorld::ReadBack(NavMeshAgent& agent, float dt) {
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    agent.onNavMesh_ = ag->state == DT_CROWDAGENT_STATE_WALKING;
    // An agent off the mesh does not move; one on it is written back only with finite numbers.
    const bool moved = agent.onNavMesh_ && AssignFinite(agent.nextPosition_, FromDetour(ag->npos), &agent,
                                                        "NavMeshAgent", "nextPosition");
    AssignFinite(agent.velocity_, FromDetour(ag->vel), &agent, "NavMeshAgent", "velocity");
    AssignFinite(agent.desiredVelocity_, FromDetour(ag->dvel), &agent, "NavMeshAgent", "desiredVelocity");
    if (agent.hasPath_) {
        switch (ag->targetState) {
            case DT_CROWDAGENT_TARGET_VALID:
                agent.pathPending_ = false;
                agent.pathStatus_ =
                    ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
                agent.remaining_ = StraightDistance(*ag);
                // A negative distance means the end of the path is not among the corners yet.
                agent.remainingKnown_ = agent.remaining_ >= 0.0f;
                break;
            case DT_CROWDAGENT_TARGET_FAILED:
                agent.pathPending_ = false;
                agent.hasPath_ = false;
                agent.pathStatus_ = NavMeshPathStatus::PathInvalid;
                agent.remaining_ = 0.0f;
                agent.remainingKnown_ = true;
                break;
            case DT_CROWDAGENT_TARGET_VELOCITY:  // arrived: the agent brakes on the spot
                agent.pathPending_ = false;
                // The crowd keeps no corners for a velocity target, so the direct distance stands
                // in.
                agent.remaining_ = glm::distance(agent.nextPosition_, agent.destination_);
                agent.remainingKnown_ = true;
                break;
            // Requests still queued or being searched end up here.
            default:
                agent.pathPending_ = true;
                break;
        }
    }
    Node* node = agent.GetNode();
    if (agent.updatePosition_ && moved) {
        node->SetPosition(agent.nextPosition_);
        // Remembered so that the next step can tell this write from a move by other code.
        agent.lastWritten_ = agent.nextPosition_;
    }
    // Height is dropped so that slopes do not tilt the node. The limit is on the squared speed,
    // about 0.001 units per second; below it the direction means nothing and the node keeps its
    // rotation.
    const glm::vec3 flat(agent.velocity_.x, 0.0f, agent.velocity_.z);
    if (agent.updateRotation_ && glm::dot(flat, flat) > 1e-6f) {
        node->SetRotation(
            Quat::RotateTowards(node->Rotation(), Quat::LookRotation(flat), agent.angularSpeed_ * dt));
    }
}

}  // namespace engine
