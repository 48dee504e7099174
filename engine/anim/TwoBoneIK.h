#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace engine {

class Node;

/// Bends a two-bone chain (upper -> lower -> end, each the child of the one before, not necessarily
/// directly) so that the end reaches the target: the upper and lower bones turn, their lengths stay. A
/// target out of reach stretches the chain straight toward it. The bend keeps its plane, or points the
/// middle joint toward the hint when one is given. Weight 0 leaves the pose, 1 reaches the target fully.
void SolveTwoBoneIK(Node& upper, Node& lower, Node& end, glm::vec3 target, std::optional<glm::vec3> hint,
                    float weight);

/// Turns a node so that its forward (+Z) points at a target, by a fraction of the full turn and by at most
/// maxDegrees.
void TurnToward(Node& node, glm::vec3 target, float weight, float maxDegrees);

}  // namespace engine
