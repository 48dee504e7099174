#pragma once

#include <glm/vec3.hpp>

namespace game {

class Actor;

/// The AI's target queries. So far the test whether one actor lies inside a sight cone; finding and
/// counting targets and the area searches come with the AI work.
class ActorUtils {
public:
    /// True when the actor's head (its motor's head position) lies strictly within angle degrees of
    /// forward seen from position and within distance of it; with checkRayCast the line from position to
    /// the head on the fire-object layers (triggers ignored) must hit nothing outside the actor's own
    /// hierarchy. lessAngle is the head's angle when accepted, else angle. A null actor or one without a
    /// motor: false.
    static bool CheckTargetInAngleDistance(const Actor* actor, glm::vec3 position, glm::vec3 forward,
                                           float distance, float angle, bool checkRayCast, float& lessAngle);
};

}  // namespace game
