#include "game/ai/AIMovement.h"

#include <glm/geometric.hpp>

#include "engine/scene/Node.h"

namespace game {

AIMovement::AIMovement() {
    RegisterMessage("ToRunTo", &AIMovement::ToRunTo);
}

void AIMovement::ToRunTo(glm::vec3 destination) {
    moveTo(destination, 1.0f);
}

glm::vec3 AIMovement::Destination() const {
    return _mode == Mode::toPosition ? _target : GetNode()->Position();
}

// The obstacle component is switched off here once the AI work gives the movement one.
void AIMovement::moveTo(glm::vec3 destination, float speed) {
    _mode = Mode::toPosition;
    if (glm::distance(destination, _target) > 0.3f) {
        _target = destination;
        _pathLength = 0;
        _currentPathIndex = 0;
        isUpdatePath = true;
    }
    _speed = speed;
}

}  // namespace game
