/*
 * Builds glm quaternions from Euler angles, an axis or directions, reads them back as angles or
 * directions, and blends between them. Callers pass degrees, which become radians just before the
 * trigonometry. ToEuler undoes the multiplication order fixed in Euler, so the two must change
 * together. LookRotation falls back on FromToRotation, and RotateTowards measures with Angle.
 */
#include "engine/core/Quat.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {
namespace {

const glm::vec3 kRight(1, 0, 0);
const glm::vec3 kUp(0, 1, 0);
const glm::vec3 kForward(0, 0, 1);

}  // namespace

glm::quat Quat::Euler(const glm::vec3& degrees) {
    glm::quat yaw = glm::angleAxis(degrees.y * Mathf::Deg2Rad, kUp);
    glm::quat pitch = glm::angleAxis(degrees.x * Mathf::Deg2Rad, kRight);
    glm::quat roll = glm::angleAxis(degrees.z * Mathf::Deg2Rad, kForward);
    return yaw * pitch * roll;
}

glm::quat Quat::Euler(float x, float y, float z) {
    return Euler(glm::vec3(x, y, z));
}

glm::vec3 Quat::ToEuler(const glm::quat& rotation) {
    glm::quat q = glm::normalize(rotation);
    glm::vec3 f = q * kForward;
    glm::vec3 r = q * kRight;
    glm::vec3 u = q * kUp;
    // For yaw y and pitch p, Euler gives f = (sin y cos p, -sin p, cos y cos p), so f.y alone
    // fixes the pitch. The clamp keeps asin from returning NaN when rounding takes f.y past 1.
    float pitch = std::asin(Mathf::Clamp(-f.y, -1.0f, 1.0f));
    float yaw, roll;
    if (std::fabs(f.y) < 0.99999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {  // looking straight up or down: yaw and roll turn about the same axis, put it all in yaw
        // Euler(90, 30, 10) ends here and reads back as (90, 20, 0), which is the same rotation.
        yaw = std::atan2(-r.z, r.x);
        roll = 0.0f;
    }
    // Repeat wraps into [0, 360).
    return glm::vec3(Mathf::Repeat(pitch * Mathf::Rad2Deg, 360.0f),
                     Mathf::Repeat(yaw * Mathf::Rad2Deg, 360.0f),
                     Mathf::Repeat(roll * Mathf::Rad2Deg, 360.0f));
}

glm::quat Quat::AngleAxis(float degrees, const glm::vec3& axis) {
    float length = glm::length(axis);
    if (length < 1e-12f) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / length);
}

glm::quat Quat::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float length = glm::length(forward);
    if (length < 1e-12f) return Identity();
    glm::vec3 f = forward / length;
    glm::vec3 r = glm::cross(up, f);
    float rightLength = glm::length(r);
    // A zero up, or one parallel to f, leaves no cross product to take the right axis from.
    if (rightLength < 1e-6f) return FromToRotation(kForward, f);
    r /= rightLength;
    glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::quat Quat::FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    float a = glm::length(from), b = glm::length(to);
    if (a < 1e-12f || b < 1e-12f) return Identity();
    glm::vec3 u = from / a, v = to / b;
    float d = glm::dot(u, v);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {  // opposite: half a turn about any axis square to from
        glm::vec3 axis = glm::cross(kRight, u);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, u);
        return glm::angleAxis(Mathf::Pi, glm::normalize(axis));
    }
    // d is the cosine of the turn and s twice the cosine of half of it: for 90 degrees d = 0, s =
    // 1.414 and w = 0.707. Near d = -1 the division by s would blow up, hence the branch above.
    float s = std::sqrt((1.0f + d) * 2.0f);
    glm::vec3 axis = glm::cross(u, v) / s;
    return glm::normalize(glm::quat(s * 0.5f, axis.x, axis.y, axis.z));
}

glm::quat Quat::Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}

glm::quat Quat::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Angle gives exactly 0 for nearly equal rotations, which must not reach the division below.
    if (angle == 0.0f) return to;
    return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / angle)));
}

float Quat::Angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

glm::vec3 Quat::Forward(const glm::quat& rotation) {
    return rotation * kForward;
}

glm::vec3 Quat::Right(const glm::quat& rotation) {
    return rotation * kRight;
}

glm::vec3 Quat::Up(const glm::quat& rotation) {
    return rotation * kUp;
}

}  // namespace engine
