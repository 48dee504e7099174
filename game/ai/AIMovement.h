#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A character's navigation movement: it turns orders (run to a point, ...) into one movement command per
/// frame for the motor. So far it takes the order to run to a point (also as the message "ToRunTo"): the
/// destination, the speed and whether a new path is due. Following the path, the other orders, avoidance,
/// rolls and the progress messages come with the AI work.
class AIMovement : public engine::ComponentOf<AIMovement> {
public:
    /// What the movement is doing.
    enum class Mode : int {
        none = 0,
        inDirection = 1,
        toPosition = 2,
        fromPosition = 3,
        circle = 4,
    };

    AIMovement();

    /// Moves along a navigation path to the destination at run speed; a destination more than 0.3 from
    /// the previous target starts a new path.
    void ToRunTo(glm::vec3 destination);

    /// The target while moving to a position, else the character's own position.
    glm::vec3 Destination() const;
    Mode CurrentMode() const { return _mode; }
    /// The speed class of the order (0.5 walk, 1 run, 2 sprint).
    float Speed() const { return _speed; }
    /// A new path is to be computed on the next frame of a move to a position.
    bool IsUpdatePath() const { return isUpdatePath; }

private:
    void moveTo(glm::vec3 destination, float speed);

    Mode _mode = Mode::none;
    glm::vec3 _target{0.0f};
    float _speed = 1.0f;
    int _pathLength = 0;
    int _currentPathIndex = 0;
    bool isUpdatePath = false;
};

}  // namespace game
