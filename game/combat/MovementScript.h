#pragma once

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// Simple motion for effect parts: at start the turn rate is drawn between `rotVal.x` and `rotVal.y`
/// degrees per second, and the first of `X`, `Y`, `Z` that is set starts a linear back-and-forth move by
/// `moveXVal`, `moveYVal` or `moveZVal` along that local axis over `moveTime` seconds, looping for ever
/// (ended with the object). Each frame it turns about its forward axis with `rotateZ`, else its right
/// axis with `rotateX`, else its up axis with `rotateY`.
///
/// Template fields: "rotateX", "rotateY", "rotateZ", "X", "Y", "Z" (bools), "rotVal" (2-vector, degrees
/// per second), "moveXVal", "moveYVal", "moveZVal" (distances), "moveTime" (seconds of one way).
class MovementScript : public engine::ComponentOf<MovementScript> {
public:
    bool rotateX = false, rotateY = false, rotateZ = false;
    bool X = false, Y = false, Z = false;
    glm::vec2 rotVal{0.0f};
    float moveXVal = 0.0f, moveYVal = 0.0f, moveZVal = 0.0f;
    float moveTime = 1.0f;

    void Load(const nlohmann::json& fields);
    void Start() override;
    void Update() override;

    /// Degrees per second drawn at start.
    float TurnRate() const { return _turnRate; }

private:
    float _turnRate = 0.0f;
};

}  // namespace game
