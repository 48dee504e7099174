#include "engine/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Quat.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr float kTiny = 1e-5f;

/// Any unit vector at right angles to v.
glm::vec3 Perpendicular(glm::vec3 v) {
    glm::vec3 other = std::abs(v.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(v, other));
}

}  // namespace

void SolveTwoBoneIK(Node& upper, Node& lower, Node& end, glm::vec3 target, std::optional<glm::vec3> hint,
                    float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (!(weight > 0.0f)) return;
    const glm::vec3 a = upper.Position();
    const glm::vec3 b = lower.Position();
    const glm::vec3 c = end.Position();
    const float upperLength = glm::length(b - a);
    const float lowerLength = glm::length(c - b);
    if (upperLength < kTiny || lowerLength < kTiny) return;
    const glm::vec3 goal = glm::mix(c, target, weight);
    glm::vec3 toGoal = goal - a;
    float distance = glm::length(toGoal);
    if (distance < kTiny) return;
    const glm::vec3 axis = toGoal / distance;
    distance =
        std::clamp(distance, std::abs(upperLength - lowerLength) + kTiny, upperLength + lowerLength - kTiny);

    // The bend direction: toward the hint, else the way the chain bends now.
    glm::vec3 bend = b - a;
    if (hint) {
        bend = *hint - a;
    } else if (const float chain = glm::length(c - a); chain > kTiny) {
        bend -= glm::dot(bend, (c - a) / chain) * ((c - a) / chain);
    }
    bend -= glm::dot(bend, axis) * axis;
    bend = glm::length(bend) < kTiny ? Perpendicular(axis) : glm::normalize(bend);

    const float cosUpper =
        std::clamp((upperLength * upperLength + distance * distance - lowerLength * lowerLength) /
                       (2.0f * upperLength * distance),
                   -1.0f, 1.0f);
    const float sinUpper = std::sqrt(std::max(0.0f, 1.0f - cosUpper * cosUpper));
    const glm::vec3 middle = a + axis * (cosUpper * upperLength) + bend * (sinUpper * upperLength);
    const glm::vec3 reached = a + axis * distance;

    upper.SetRotation(Quat::FromToRotation(b - a, middle - a) * upper.Rotation());
    const glm::vec3 newLower = lower.Position();
    const glm::vec3 newEnd = end.Position();
    lower.SetRotation(Quat::FromToRotation(newEnd - newLower, reached - newLower) * lower.Rotation());
}

void TurnToward(Node& node, glm::vec3 target, float weight, float maxDegrees) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (!(weight > 0.0f)) return;
    const glm::vec3 direction = target - node.Position();
    if (glm::length(direction) < kTiny) return;
    const glm::quat rotation = node.Rotation();
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    glm::quat turn = Quat::FromToRotation(forward, glm::normalize(direction));
    turn = Quat::Slerp(Quat::Identity(), turn, weight);
    const float angle = Quat::Angle(Quat::Identity(), turn);
    if (angle > maxDegrees && angle > 0.0f) turn = Quat::Slerp(Quat::Identity(), turn, maxDegrees / angle);
    node.SetRotation(turn * rotation);
}

}  // namespace engine
