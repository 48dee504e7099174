/*
 * Poses nodes by turning them in world space: one solver bends a two-bone chain so its end reaches
 * a target, the other turns a node's forward axis toward a point. Both clamp the weight to 0..1,
 * leave the nodes alone on a zero weight or non-finite target, and check a rotation for finiteness
 * before setting it.
 */
#include "engine/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Finite.h"
#include "engine/core/Quat.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr float kTiny = 1e-5f;

/// Any unit vector at right angles to v.
glm::vec3 Perpendicular(glm::vec3 v) {
    // Switches to the X axis when v is nearly vertical, where a cross product with Y would be
    // close to zero and could not be normalised.
    glm::vec3 other = std::abs(v.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(v, other));
}

/// The length of v, and its unit vector in direction; measured on v scaled down by its largest component,
/// so that a far point (beyond 1e19, where the squared length overflows) still has a direction. False for
/// a zero or non-finite v.
bool Measure(glm::vec3 v, float& length, glm::vec3& direction) {
    if (!IsFinite(v)) return false;
    const float scale = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    if (!(scale > 0.0f) || !std::isfinite(scale)) return false;
    const glm::vec3 unit = v / scale;
    const float unitLength = glm::length(unit);
    direction = unit / unitLength;
    length = scale * unitLength;
    return true;
}

}  // namespace

void SolveTwoBoneIK(Node& upper, Node& lower, Node& end, glm::vec3 target, std::optional<glm::vec3> hint,
                    float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    // Written as a negated comparison so that a NaN weight, which clamp passes through, also
    // returns here.
    if (!(weight > 0.0f) || !IsFinite(target)) return;
    const glm::vec3 a = upper.Position();
    const glm::vec3 b = lower.Position();
    const glm::vec3 c = end.Position();
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c)) return;
    const float upperLength = glm::length(b - a);
    const float lowerLength = glm::length(c - b);
    if (!(upperLength >= kTiny) || !(lowerLength >= kTiny) || !std::isfinite(upperLength + lowerLength))
        return;
    // The weight moves the goal along the line from the current end position, so the solver below
    // always solves fully for that blended point.
    const glm::vec3 goal = glm::mix(c, target, weight);
    float distance = 0.0f;
    glm::vec3 axis;
    if (!Measure(goal - a, distance, axis) || distance < kTiny) return;
    // Keeps the distance just inside what the two bones can form as a triangle: lengths 3 and 4
    // allow slightly more than 1 up to slightly less than 7. A farther goal leaves the chain
    // almost straight, pointing at it.
    distance =
        std::clamp(distance, std::abs(upperLength - lowerLength) + kTiny, upperLength + lowerLength - kTiny);

    // The bend direction: toward the hint, else the way the chain bends now.
    glm::vec3 bend = b - a;
    float hintDistance = 0.0f;
    glm::vec3 toHint;
    if (hint && IsFinite(*hint) && Measure(*hint - a, hintDistance, toHint)) {
        bend = toHint;
    } else if (const float chain = glm::length(c - a); chain > kTiny) {
        bend -= glm::dot(bend, (c - a) / chain) * ((c - a) / chain);
    }
    // Removes the part along the axis, so bend is perpendicular to it; if nothing is left, as with
    // a straight chain, any perpendicular serves.
    bend -= glm::dot(bend, axis) * axis;
    bend = glm::length(bend) < kTiny ? Perpendicular(axis) : glm::normalize(bend);

    // Law of cosines for the angle at the upper joint. Lengths 3 and 4 with distance 5 give (9 +
    // 25 - 16) / 30 = 0.6, so the sine is 0.8 and the middle joint lies 1.8 along the axis and 2.4
    // along the bend.
    const float cosUpper =
        std::clamp((upperLength * upperLength + distance * distance - lowerLength * lowerLength) /
                       (2.0f * upperLength * distance),
                   -1.0f, 1.0f);
    const float sinUpper = std::sqrt(std::max(0.0f, 1.0f - cosUpper * cosUpper));
    const glm::vec3 middle = a + axis * (cosUpper * upperLength) + bend * (sinUpper * upperLength);
    const glm::vec3 reached = a + axis * distance;

    const glm::quat upperRotation = Quat::FromToRotation(b - a, middle - a) * upper.Rotation();
    if (!IsFinite(upperRotation)) return;
    upper.SetRotation(upperRotation);
    // Read again after the upper rotation is set, because that turn moves the joints below it; the
    // positions taken at the start no longer apply.
    const glm::vec3 newLower = lower.Position();
    const glm::vec3 newEnd = end.Position();
    const glm::quat lowerRotation =
        Quat::FromToRotation(newEnd - newLower, reached - newLower) * lower.Rotation();
    if (IsFinite(lowerRotation)) lower.SetRotation(lowerRotation);
}

void TurnToward(Node& node, glm::vec3 target, float weight, float maxDegrees) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (!(weight > 0.0f) || !IsFinite(target)) return;
    float distance = 0.0f;
    glm::vec3 direction;
    if (!Measure(target - node.Position(), distance, direction) || distance < kTiny) return;
    const glm::quat rotation = node.Rotation();
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    glm::quat turn = Quat::FromToRotation(forward, direction);
    turn = Quat::Slerp(Quat::Identity(), turn, weight);
    const float angle = Quat::Angle(Quat::Identity(), turn);
    // The limit applies after the weight: a 90 degree turn at weight 0.5 becomes 45, and a limit
    // of 30 then keeps 30/45 of it.
    if (angle > maxDegrees && angle > 0.0f) turn = Quat::Slerp(Quat::Identity(), turn, maxDegrees / angle);
    const glm::quat turned = turn * rotation;
    if (IsFinite(turned)) node.SetRotation(turned);
}

}  // namespace engine
