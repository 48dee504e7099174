#pragma once

#include <string>
#include <vector>

#include "engine/ai/Task.h"
#include "engine/nav/NavMeshPath.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

class AIMovement;

/// Walks the agent from point to point of the battle world's patrol tables. The points are taken once
/// (the common enemy points, the boss points, the preset spawn point's own points, or one boss patrol
/// group) and rebuilt on a new wave, on the first run after the enemies found the player, or on a new
/// group index. Each run picks the next point (in order, from a random bag, or circling for ever in
/// Keep), runs there and ends on arrival; a point on another height is reached by teleport instead.
class ActorPatrol : public engine::ActionTaskOf<CharacterMotor> {
public:
    enum class PatrolMode { Progressive = 0, Random = 1, Keep = 2 };

    /// The text of a mode (its enumerator's name).
    static const char* ModeName(PatrolMode mode);

    void Fields(engine::TaskFields& fields) override;
    std::string OnAwake() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnStop() override;
    std::string Label() const override;

    /// The points in use and the index of the point chosen last (for tools and tests).
    const NodeList& PatrolPoints() const { return patrolPoints_; }
    int Index() const { return index_; }

private:
    /// Takes a new list of points: all of them, or with a single point, that point only when the
    /// navmesh has a path to it. The index restarts at 1 and the random bag is emptied.
    void UpdatePoints(const NodeList& points);
    /// Refills cachePoints_ with every preset spawn point's patrol points and the common ones.
    void GatherAllPresetPoints();
    void MoveToward(glm::vec3 target);
    int NextFromBag(int count);

    MotorParam target_;
    engine::BBParameter<PatrolMode> patrolMode_{PatrolMode::Random};
    engine::BBParameter<float> keepDistance_{0.1f};
    engine::BBParameter<int> groupIndex_{0};
    bool factToTarget_ = false;
    bool aim_ = false;
    float rotateSpeed_ = 0.0f;
    bool randomRoll_ = false;
    float rollProb_ = 0.0f;
    float rollCD_ = 0.0f;
    bool isWalk_ = false;
    bool isSprint_ = false;
    bool isBoss_ = false;
    bool isGroupPoints_ = false;
    bool usePresetPatrolPoints_ = false;
    bool addPresetPoint_ = false;
    bool addNormalPatrolPoints_ = false;

    AIMovement* movement_ = nullptr;
    int index_ = -1;
    std::vector<int> randomIndexs_;
    float includeYOffset_ = 0.5f;
    NodeList patrolPoints_;
    NodeList cachePoints_;
    float lastRollTime_ = 0.0f;
    int lastGroupIndex_ = -1;
    bool hasFoundPlayer_ = false;
    int cacheWave_ = 0;
    engine::NavMeshPath path_;
};

}  // namespace game
