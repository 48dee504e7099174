#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// Rotation helpers over glm::quat in the engine's left-handed frame (+X right, +Y up, +Z forward).
///
/// Positive angles follow the usual game-engine sense: 90 degrees about +Y (yaw)
/// turns +Z (forward) to +X (right), 90 about +X turns +Z to -Y (down), 90 about +Z turns +X to +Y.
/// Angles are in degrees. Rotations compose as in glm: (a * b) applies b first.
class Quat {
public:
    /// The rotation that applies Z, then X, then Y (roll, pitch, yaw) by the given degrees.
    static glm::quat Euler(const glm::vec3& degrees);
    /// Euler from three angles in degrees.
    static glm::quat Euler(float x, float y, float z);
    /// Euler angles in degrees, each in [0, 360), that Euler turns back into the rotation.
    static glm::vec3 ToEuler(const glm::quat& rotation);
    /// The rotation by degrees about axis (normalised here; a zero axis gives identity).
    static glm::quat AngleAxis(float degrees, const glm::vec3& axis);
    /// The rotation whose forward (+Z) is forward and whose up is as close to up as possible;
    /// identity for a zero forward; up falls back to another axis when parallel to forward.
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
    /// The shortest rotation that turns direction from into direction to.
    static glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
    /// Spherical blend along the short way, t clamped to [0, 1]; the result is normalised.
    static glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
    /// from turned towards to by at most maxDegrees (never past it; negative maxDegrees turns away).
    static glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
    /// Angle in degrees [0, 180] between two rotations.
    static float Angle(const glm::quat& a, const glm::quat& b);
    /// The identity rotation.
    static glm::quat Identity() { return glm::quat(1, 0, 0, 0); }
    /// The forward (+Z) direction of the rotation.
    static glm::vec3 Forward(const glm::quat& rotation);
    /// The right (+X) direction of the rotation.
    static glm::vec3 Right(const glm::quat& rotation);
    /// The up (+Y) direction of the rotation.
    static glm::vec3 Up(const glm::quat& rotation);
};

}  // namespace engine
