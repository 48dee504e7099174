#pragma once

#include <span>
#include <utility>
#include <vector>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/OrderedMap.h"
#include "game/world/OverrideProbInfo.h"

namespace game {

/// A barracks boss calls enemies of the current wave: each run draws `SummondCount` kinds over the wave's
/// weights (or its fixed reserve), as the intervention rules' overrides bend them, adds them to the list
/// it keeps for the life of the graph, and queues a summon with the battle world for every id on that
/// list, from the barracks point (or a head-"8" spawn point for the kinds that leave from the spawn
/// groups "23" and "5"). So the n-th run queues n times `SummondCount` summons. Always succeeds.
class SummonFromBarracks : public engine::ActionTaskOf<CharacterMotor> {
public:
    /// An actor id and its base weight.
    using Candidate = std::pair<const int, float>;

    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

    /// One run's draws: count times, the effective weights of the candidates (an override's assigned
    /// weight, or the base bent by its factors; 0 once its cap of picks in this run is reached) are
    /// drawn over, and the id drawn (when above 0) is appended to picks. Only the picks this call adds
    /// count against the caps. Allocates only when picks must grow.
    static void Pick(std::span<const Candidate> candidates,
                     const OrderedMap<int, OverrideProbInfo>& overrides, int count, std::vector<int>& picks);

    /// Every id picked so far, oldest first.
    const std::vector<int>& EnemyIds() const { return enemyIds_; }

private:
    int summondCount_ = 3;
    std::vector<int> enemyIds_;
    /// The fixed reserve as candidates of weight 1, refilled at each run.
    std::vector<Candidate> reserve_;
};

}  // namespace game
