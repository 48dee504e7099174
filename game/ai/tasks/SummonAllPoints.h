#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ai/Task.h"
#include "engine/scene/Routine.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// The map event that fills the zone: at every spawn point whose name head the running map's summon
/// list names, one actor drawn from that head's ids, one a frame, by a routine on the graph's runner.
/// The task runs until the routine has been through every point and then succeeds; it has no stop step,
/// so an interrupted run's routine still finishes the points. Without a summon list it succeeds at once.
class SummonAllPoints : public engine::ActionTaskOf<CharacterMotor> {
public:
    std::string OnAwake() override;
    void OnStart() override;
    void OnUpdate() override;

    using PointActors = std::map<std::string, std::vector<int>>;

private:
    static engine::Routine SpawnPoints(SummonAllPoints* task, std::weak_ptr<int> alive,
                                       const PointActors* pointActors, int run);

    /// The running map's summon list (spawn-point name head to actor ids), or none.
    const PointActors* pointActorsDic_ = nullptr;
    /// The run being played and the last run whose routine went through every point: the routine only
    /// marks it, and the run ends at its next tick (a run ended outside its tick would start again).
    int run_ = 0;
    int finishedRun_ = 0;
    /// Lives as long as the task: a routine that outlives its graph (the runner given another graph)
    /// finishes its points but no longer writes to the task.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
