#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// Scalar and vector maths helpers over glm, in the conventions of the whole engine.
///
/// Coordinates are left-handed with +Y up, +Z forward and +X right; angles are in degrees unless a
/// name says otherwise. DeltaAngle results lie in (-180, 180]: exactly opposite headings give +180.
class Mathf {
public:
    /// Degrees to radians factor.
    static constexpr float Deg2Rad = 0.017453292519943295f;
    /// Radians to degrees factor.
    static constexpr float Rad2Deg = 57.29577951308232f;
    /// Smallest positive float (the subnormal minimum), used where code compares against "epsilon".
    static constexpr float Epsilon = 1.401298464e-45f;
    /// Pi in single precision.
    static constexpr float Pi = 3.14159265358979f;

    /// Value limited to [min, max].
    static float Clamp(float value, float min, float max);
    /// Value limited to [min, max].
    static int Clamp(int value, int min, int max);
    /// Value limited to [0, 1].
    static float Clamp01(float value);
    /// a + (b - a) * t with t clamped to [0, 1].
    static float Lerp(float a, float b, float t);
    /// Componentwise Lerp with t clamped to [0, 1].
    static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
    /// a + (b - a) * t without clamping t.
    static float LerpUnclamped(float a, float b, float t);
    /// Where value lies between a and b as a fraction in [0, 1]; 0 when a equals b.
    static float InverseLerp(float a, float b, float value);
    /// True when a and b differ by less than a relative tolerance (1e-6 of the larger, at least 8 epsilon).
    static bool Approximately(float a, float b);
    /// -1 for negative values, +1 otherwise (zero included).
    static float Sign(float value);

    /// t wrapped into [0, length); negative t wraps from the top; 0 when length <= 0.
    static float Repeat(float t, float length);
    /// t bounced back and forth between 0 and length.
    static float PingPong(float t, float length);

    /// The angle wrapped into (-180, 180] degrees (190 -> -170, -180 -> 180).
    static float NormalizeAngle(float degrees);
    /// Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    /// Angle from a towards b along the shortest way, t clamped to [0, 1]; the result is not wrapped.
    static float LerpAngle(float a, float b, float t);
    /// Unsigned angle in degrees [0, 180] between two directions; 0 when either is (near) zero.
    static float Angle(const glm::vec3& from, const glm::vec3& to);
    /// Angle from `from` to `to` in [-180, 180], positive when turning clockwise about axis (left-handed:
    /// from +Z to +X about +Y is +90).
    static float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

    /// current moved towards target by at most maxDelta (never past it; negative maxDelta moves away).
    static float MoveTowards(float current, float target, float maxDelta);
    /// current moved in a straight line towards target by at most maxDistance, never past it.
    static glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
    /// MoveTowards for angles: takes the short way round, target reached exactly (not normalised).
    static float MoveTowardsAngle(float current, float target, float maxDelta);

    /// Critically damped spring towards target over about smoothTime seconds, speed limited to maxSpeed;
    /// velocity is kept between calls by the caller. A non-positive dt returns current unchanged.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float dt);
    /// Vector SmoothDamp; maxSpeed limits the length of the change per second.
    static glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                float smoothTime, float maxSpeed, float dt);

    /// The easing factor clamp01(1 - exp(-2 rate dt)) used by ExpEase.
    static float ExpEaseFactor(float rate, float dt);
    /// Frame-rate independent easing: a + (b - a) * clamp01(1 - exp(-2 rate dt)).
    static float ExpEase(float a, float b, float rate, float dt);
    /// Componentwise ExpEase.
    static glm::vec3 ExpEase(const glm::vec3& a, const glm::vec3& b, float rate, float dt);
    /// Rotation eased by a spherical blend with the ExpEase factor.
    static glm::quat ExpEase(const glm::quat& a, const glm::quat& b, float rate, float dt);

    /// Two-dimensional gradient noise in [0, 1]: smooth (continuous with a continuous slope of at most
    /// about 1.4 per unit along either axis), 0.5 on every integer lattice point, the same value for the
    /// same input on every run and platform (a fixed hash of the lattice, no state). NaN or infinity
    /// gives 0.5.
    static float GradientNoise(float x, float y);

    /// Nearest integer with halves going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2);
    /// saturates at the int range, NaN gives 0.
    static int RoundHalfEven(float value);
    /// Double precision RoundHalfEven.
    static int RoundHalfEven(double value);
    /// Nearest integer with halves going away from zero (2.5 -> 3, -2.5 -> -3), as a double.
    static double RoundHalfAway(double value, int decimals = 0);
};

}  // namespace engine
