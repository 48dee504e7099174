#pragma once

#include <glm/vec3.hpp>

namespace game {

/// Where a target stands and the offsets of its top and of its standing top from there, as an AI aims at
/// it.
struct ActorTarget {
    glm::vec3 Position{0.0f};
    glm::vec3 RelativeTopPosition{0.0f};
    glm::vec3 RelativeStandingTopPosition{0.0f};

    ActorTarget(glm::vec3 position, glm::vec3 relativeTopPosition, glm::vec3 relativeStandingTopPosition)
        : Position(position),
          RelativeTopPosition(relativeTopPosition),
          RelativeStandingTopPosition(relativeStandingTopPosition) {}
};

}  // namespace game
