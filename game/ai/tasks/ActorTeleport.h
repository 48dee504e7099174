#pragma once

#include <string>
#include <vector>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Moves the agent to the next of the battle world's teleport points (or of its patrol points) in one
/// jump: in order, or from a random bag. A run already at the point ends at once.
class ActorTeleport : public engine::ActionTaskOf<CharacterMotor> {
public:
    enum class TeleportMode { Progressive = 0, Random = 1 };

    static const char* ModeName(TeleportMode mode);

    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    std::string Label() const override;

    int Index() const { return index_; }

private:
    MotorParam target_;
    engine::BBParameter<TeleportMode> teleportMode_{TeleportMode::Random};
    engine::BBParameter<float> keepDistance_{0.1f};
    bool factToTarget_ = false;
    bool aim_ = false;
    float rotateSpeed_ = 0.0f;
    bool usePatrolPoints_ = false;

    int index_ = -1;
    std::vector<int> randomIndexs_;
    /// The list length the bag was drawn for: a list of another length gets a fresh bag.
    int bagCount_ = 0;
    engine::Handle<engine::Node> point_;
};

}  // namespace game
