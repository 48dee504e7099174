#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Sweeps the actor's fire base (its turret) from -Angle/2 to +Angle/2 around the direction it faced
/// when the graph was bound, over Duration; with PingPong each run sweeps back the other way. Fails
/// when the actor has no fire base.
class FireBaseRotate : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string OnAwake() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::Node* fireBase() const;

    float angle_ = 360.0f;
    float duration_ = 0.0f;
    bool pingPong_ = false;

    float startTime_ = 0.0f;
    glm::vec3 currentAim_{0.0f, 0.0f, 1.0f};
    bool hasAim_ = false;
    float deltaAngle_ = 0.0f;
};

}  // namespace game
