#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Turns the agent (or its fire base) by `AngleYOffset` degrees about its local up axis, keeping the
/// other two local angles; succeeds in its start.
class SetAngleYOffset : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    std::string Label() const override;

private:
    MotorParam target_;  // declared for the graphs' shared target; not read
    engine::BBParameter<float> angleYOffset_{0.0f};
    bool useFireBase_ = false;
    glm::vec3 tempAngle_{0.0f};
};

}  // namespace game
