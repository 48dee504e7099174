#pragma once

#include <glm/vec3.hpp>
#include <span>

namespace game {

class CharacterMotor;

/// Throw planning: where a character's throw starts, the launch velocity toward a target, and the
/// sampled flight path (the same bouncing steps a flying grenade takes), written into a caller's buffer
/// so a throw allocates nothing.
class GrenadePath {
public:
    /// The throw origin of the motor for a throw toward the yaw angle (degrees): its crouching origin in
    /// low cover, else its standing origin pushed out by body radius + 0.25 to the side, mirrored for
    /// the left hand, turned by the angle about the up axis and placed at the character.
    static glm::vec3 Origin(const CharacterMotor& motor, float angle);
    /// The launch velocity from origin to target: 45 degrees at most, the high arc of maxVelocity when it
    /// is lower, else the speed that reaches the target at 45 degrees. Always finite: with no horizontal
    /// distance, no gravity or a speed that cannot reach, 45 degrees at maxVelocity; for a target at or
    /// above the 45-degree line (where no 45-degree throw reaches) the low arc of maxVelocity; any input
    /// that is not finite gives zero.
    static glm::vec3 GetVelocity(glm::vec3 origin, glm::vec3 target, float maxVelocity, float gravity);
    /// One step of dt seconds: along the velocity until the scenery ("Default", "Ground"), where it
    /// bounces (reflected, times bounciness) 0.05 short of it; then gravity. The scenery ray starts 0.1
    /// behind the position, so a grenade that has come very close to a surface still sees it.
    static void Step(float dt, float gravity, float bounciness, glm::vec3& position, glm::vec3& velocity);
    /// Writes the path from origin toward target into points (point 0 the origin, one step apart) until
    /// timer seconds have passed, the buffer is full or the speed drops to 0.1; returns the number of
    /// points written (0 for an empty buffer, a step not above 0 or a value that is not finite).
    static int Calculate(glm::vec3 origin, glm::vec3 target, float maxVelocity, std::span<glm::vec3> points,
                         float gravity, float timer, float bounciness, float step);
    /// The same path for a throw launched from origin with that velocity.
    static int CalculateWithVelocity(glm::vec3 origin, glm::vec3 velocity, std::span<glm::vec3> points,
                                     float gravity, float timer, float bounciness, float step);
    /// The same path for a throw along the horizontal direction, raised by angle degrees, at speed.
    static int Calculate(glm::vec3 origin, glm::vec3 direction, float angle, float speed,
                         std::span<glm::vec3> points, float gravity, float timer, float bounciness,
                         float step);
    /// A plain parabola (no scenery) from origin toward target: a 45-degree throw under gravity 10 at the
    /// speed that reaches the target, one point per step seconds, until a point comes within 0.1 of the
    /// target or the buffer is full. Returns the number of points written.
    static int CalculateParabola(glm::vec3 origin, glm::vec3 target, std::span<glm::vec3> points, float step);
};

}  // namespace game
