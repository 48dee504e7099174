/*
 * Moves an agent between patrol points taken from the world. OnAwake gathers the points, OnStart
 * refreshes them when the group, the wave or the found-player state calls for it and picks one,
 * and OnUpdate steers there until the agent is within keepDistance_. Progressive and Random end
 * the run at the point, so the next OnStart picks another; Keep moves on to the next point inside
 * the same run. cachePoints_ is the gathering list, patrolPoints_ the list index_ refers to.
 */
#include "game/ai/tasks/ActorPatrol.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AIUtil.h"
#include "game/ai/Util.h"
#include "game/core/GameHelper.h"
#include "game/core/MathUtils.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

/// The menu's wave; 0 when no menu runs.
int CurrentWave() {
    return GameDataManager::CurrentSubLevelSource ? GameDataManager::CurrentSubLevelSource() : 0;
}

// The two lists must be different objects: inserting a vector's own range into itself is
// undefined.
void Append(NodeList& into, const NodeList& points) {
    into.insert(into.end(), points.begin(), points.end());
}

}  // namespace

const char* ActorPatrol::ModeName(PatrolMode mode) {
    switch (mode) {
        case PatrolMode::Progressive:
            return "Progressive";
        case PatrolMode::Random:
            return "Random";
        case PatrolMode::Keep:
            return "Keep";
    }
    // Reached when a linked variable holds a number outside the enum, which Fields does not check.
    return "Unknown";
}

void ActorPatrol::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Param("patrolMode", patrolMode_);
    // A mode given as a plain number must name a mode (a linked one is the variable's business).
    if (fields.Reading() && !patrolMode_.IsLinked()) {
        const int mode = static_cast<int>(patrolMode_.Value());
        // The range test takes Keep as the highest mode, so a mode added after it needs this bound
        // and ModeName extended.
        if (mode < 0 || mode > static_cast<int>(PatrolMode::Keep)) {
            fields.Problem("patrolMode", "bad value " + std::to_string(mode) + " (out of range 0 to " +
                                             std::to_string(static_cast<int>(PatrolMode::Keep)) + ")");
            patrolMode_.SetValue(PatrolMode::Random);
        }
    }
    fields.Param("keepDistance", keepDistance_);
    fields.Param("GroupIndex", groupIndex_);
    fields.Setting("FactToTarget", factToTarget_);
    fields.Setting("Aim", aim_);
    fields.Setting("RotateSpeed", rotateSpeed_);
    fields.Setting("RandomRoll", randomRoll_);
    fields.Setting("RollProb", rollProb_);
    fields.Setting("RollCD", rollCD_);
    fields.Setting("IsWalk", isWalk_);
    fields.Setting("IsSprint", isSprint_);
    fields.Setting("IsBoss", isBoss_);
    fields.Setting("IsGroupPoints", isGroupPoints_);
    fields.Setting("UsePresetPatrolPoints", usePresetPatrolPoints_);
    fields.Setting("AddPresetPoint", addPresetPoint_);
    fields.Setting("AddNormalPatrolPoints", addNormalPatrolPoints_);
}

std::string ActorPatrol::Label() const {
    return std::string(ModeName(patrolMode_.Value())) + " Patrol";
}

// Replaces the patrol list and restarts the order. The argument must not be patrolPoints_ itself,
// which is cleared before the copy.
void ActorPatrol::UpdatePoints(const NodeList& points) {
    patrolPoints_.clear();
    // The bag holds indexes into the old list; kept, they could point past the end of a shorter
    // new one.
    randomIndexs_.clear();
    // OnStart steps before it reads, so with 3 points Progressive begins at index 2, then goes to
    // 0 and 1.
    index_ = 1;
    patrolPoints_.assign(points.begin(), points.end());
    if (patrolPoints_.size() > 1) return;
    // A lone point is only worth patrolling when the navmesh leads there.
    patrolPoints_.clear();
    CharacterMotor* agent = Agent();
    if (!agent) return;
    const glm::vec3 from = agent->GetNode()->Position();
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (const auto& point : points) {
        const engine::Node* node = point.Get();
        if (!node) continue;
        if (!AIUtil::Path(path_, from, node->Position())) continue;
        // A partial path does not count: the point must be fully reachable, or the list stays
        // empty and OnStart fails the run.
        if (path_.Status() != engine::NavMeshPathStatus::PathComplete) continue;
        const float length = path_.Length();
        if (!found || length < best) {
            best = length;
            found = true;
        }
    }
    if (found) patrolPoints_.assign(points.begin(), points.end());
}

// Only appends, so a caller that wants a fresh list clears cachePoints_ first.
void ActorPatrol::GatherAllPresetPoints() {
    GameWorld* world = GameWorld::Instance;
    if (!world) return;
    for (const auto& [id, points] : world->PatrolPoints) Append(cachePoints_, points);
    Append(cachePoints_, world->EnemyPatrolPoints);
}

std::string ActorPatrol::OnAwake() {
    cacheWave_ = CurrentWave();
    CharacterMotor* agent = Agent();
    movement_ = agent ? TaskRules::Movement(*agent) : nullptr;
    // Done before the early return below, because group patrols also measure paths when OnStart
    // calls UpdatePoints.
    path_.Reserve(AIMovement::PathCapacity);
    // Group points depend on GroupIndex, which may change between runs, so OnStart loads them.
    if (isGroupPoints_) return {};
    cachePoints_.clear();
    GameWorld* world = GameWorld::Instance;
    if (world) {
        if (!usePresetPatrolPoints_) {
            Append(cachePoints_, isBoss_ ? world->BossPatrolPoints : world->EnemyPatrolPoints);
        } else if (world->HasFoundPlayer()) {
            // Records that the full set is already loaded, so OnStart does not rebuild it for the
            // same event.
            hasFoundPlayer_ = true;
            GatherAllPresetPoints();
        } else {
            const int preset = agent && agent->Actor() ? agent->Actor()->SpawnPresetPointId : 0;
            if (auto own = world->PatrolPoints.find(preset); own != world->PatrolPoints.end())
                Append(cachePoints_, own->second);
            if (addPresetPoint_) {
                if (auto point = world->PresetPointDic.find(preset); point != world->PresetPointDic.end())
                    cachePoints_.push_back(point->second);
            }
            if (addNormalPatrolPoints_) Append(cachePoints_, world->EnemyPatrolPoints);
        }
    }
    UpdatePoints(cachePoints_);
    return {};
}

// Takes indexes from the front of a shuffled list and refills it only when it is empty, so the
// draws of one filling are used up before the next begins.
int ActorPatrol::NextFromBag(int count) {
    if (randomIndexs_.empty()) MathUtils::GetRandomIndexs(count, count, randomIndexs_);
    if (randomIndexs_.empty()) return 0;
    const int next = randomIndexs_.front();
    randomIndexs_.erase(randomIndexs_.begin());
    return next;
}

void ActorPatrol::OnStart() {
    CharacterMotor* agent = Agent();
    // Without a movement from OnAwake the run fails here, before anything below uses it.
    if (!movement_) {
        EndAction(false);
        return;
    }
    GameWorld* world = GameWorld::Instance;
    // Reloading only on a changed index keeps the place within the group from one run to the next.
    if (isGroupPoints_ && lastGroupIndex_ != groupIndex_.Value()) {
        const int group = groupIndex_.Value();
        static const NodeList none;
        const bool known =
            world && group >= 0 && group < static_cast<int>(world->BossPatrolGroupPoints.size());
        // A group the world does not have leaves nothing to patrol rather than reading past the table.
        UpdatePoints(known ? world->BossPatrolGroupPoints[static_cast<size_t>(group)] : none);
        lastGroupIndex_ = group;
    }
    if (isBoss_ || isGroupPoints_) {
        // Boss and group patrols keep their points through the waves; they only take the new wave, or
        // every later run would fail on a wave that changed once.
        cacheWave_ = CurrentWave();
    } else if (world) {
        bool rebuild = false;
        if (world->HasFoundPlayer() && !hasFoundPlayer_) {
            hasFoundPlayer_ = true;
            rebuild = true;
        } else if (cacheWave_ != CurrentWave()) {
            cacheWave_ = CurrentWave();
            rebuild = true;
        }
        // After either event the patrol widens to all preset and enemy points, whatever the
        // settings chose in OnAwake.
        if (rebuild) {
            cachePoints_.clear();
            GatherAllPresetPoints();
            UpdatePoints(cachePoints_);
        }
    }
    const int count = static_cast<int>(patrolPoints_.size());
    if (count == 0) {
        EndAction(false);
        return;
    }
    const PatrolMode mode = patrolMode_.Value();
    if (count == 1) {
        index_ = 0;
    } else if (mode == PatrolMode::Random) {
        index_ = NextFromBag(count);
    } else {
        // Keep starts out like Progressive. Adding count before the second modulo keeps the result
        // in range even for a negative index_.
        index_ = ((index_ + 1) % count + count) % count;
    }
    const engine::Node* point = patrolPoints_[static_cast<size_t>(index_)].Get();
    if (!point) {
        Warn("List game object is null on Patrol Action Task.", "Execution");
        EndAction(false);
        return;
    }
    const glm::vec3 p = point->Position();
    // Keep counts as far at any distance, so standing on the point does not end its run here.
    const bool far =
        mode == PatrolMode::Keep || glm::distance(agent->GetNode()->Position(), p) > keepDistance_.Value();
    // An agent on a teleport point first leaves it toward the patrol point, and the run ends as a
    // success without walking.
    if (far && agent->IsTeleportPoint) {
        agent->InputLeaveTeleportPosition(p);
        movement_->ToStopMoving();
        EndAction(true);
    } else if (!far) {
        movement_->ToStopMoving();
        EndAction(true);
    }
}

void ActorPatrol::OnUpdate() {
    CharacterMotor* agent = Agent();
    const int count = static_cast<int>(patrolPoints_.size());
    const engine::Node* point =
        index_ >= 0 && index_ < count ? patrolPoints_[static_cast<size_t>(index_)].Get() : nullptr;
    if (!point) {
        // The point went away while the agent was on its way.
        Warn("List game object is null on Patrol Action Task.", "Execution");
        EndAction(false);
        return;
    }
    const glm::vec3 t = point->Position();
    engine::Node* node = agent->GetNode();
    const glm::vec3 a = node->Position();
    // The points may belong to the old wave; failing hands over to the next OnStart, which takes
    // the new one.
    if (cacheWave_ != CurrentWave()) {
        EndAction(false);
        return;
    }
    // Too great a height difference is not walked. Unless the actor's own Info marks a boss, the
    // agent is teleported to the point; the run fails either way. The isBoss_ setting plays no
    // part here.
    if (std::abs(t.y - a.y) > includeYOffset_) {
        movement_->ToStopMoving();
        const Actor* actor = agent->Actor();
        if (!(actor && actor->Info && actor->Info->IsBoss)) {
            GameHelper::FreeActorSpawnRadius(t, node->Rotation(), 0.5f);
            agent->InputTeleportPosition(t);
        }
        EndAction(false);
        return;
    }
    // During a roll there is neither steering nor an arrival check.
    if (agent->IsRolling()) return;
    MoveToward(t);
    if (glm::distance(node->Position(), t) > keepDistance_.Value()) return;
    if (patrolMode_.Value() == PatrolMode::Keep) {
        // Keep carries on with the next point, wrapping from index 2 to 0 with 3 points, so
        // arriving never ends its run.
        index_ = (index_ + 1) % count;
        return;
    }
    movement_->ToStopMoving();
    EndAction(true);
}

void ActorPatrol::MoveToward(glm::vec3 t) {
    CharacterMotor* agent = Agent();
    engine::Node* node = agent->GetNode();
    const glm::vec3 a = node->Position();
    // The chance is drawn on each call once the cooldown is over, so rollProb_ is a chance per
    // update, not per second.
    if (randomRoll_ && TaskRules::Now() - lastRollTime_ >= rollCD_ && engine::Random::Value() < rollProb_) {
        lastRollTime_ = TaskRules::Now();
        // Up to 10 headings are tried with a ray of length 2; passing the agent's node keeps its
        // own colliders from blocking. If none is free, a random heading comes back and the roll
        // happens anyway.
        agent->InputRoll(Util::RandomUnobstructedAngle(node, a + glm::vec3(0.0f, 0.5f, 0.0f), 2.0f, 10));
    } else if (isSprint_) {
        movement_->ToSprintTo(t, glm::vec3(0.0f));
    } else {
        if (isWalk_) {
            movement_->ToWalkTo(t);
        } else {
            movement_->ToRunTo(t);
        }
        const CharacterMotor* target = factToTarget_ ? TaskRules::Target(target_) : nullptr;
        const engine::Node* targetNode = target ? target->GetNode() : nullptr;
        // With no target to face, the body turns along the movement direction, read after the walk
        // or run order above. Rolling and sprinting leave the body target alone.
        agent->SetBodyTarget(targetNode ? targetNode->Position() : a + movement_->CurrentMoveDirection(),
                             rotateSpeed_);
    }
    if (aim_) agent->InputAim();
}

void ActorPatrol::OnStop() {
    // movement_ is null when OnAwake found no agent or no movement for it.
    if (movement_) movement_->ToStopMoving();
}

}  // namespace game
