/*
 * Computes its results from the arguments alone; SmoothDamp carries its velocity between calls in
 * the caller's variable. Wrapped angles go through Repeat, which brings a difference into one
 * turn, and then DeltaAngle, which picks the short way round. GradientNoise finds the cell of a
 * point, hashes the cell's four corners to gradients and blends their contributions.
 */
#include "engine/core/Mathf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/Quat.h"

namespace engine {
namespace {

// Halves to the even neighbour, saturated to the int range.
template <typename T>
int RoundEven(T value) {
    if (std::isnan(value)) return 0;
    T floor = std::floor(value);
    T diff = value - floor;
    T result = floor;
    // For -2.5 the floor is -3 and the difference 0.5; -3 is odd, so the result steps up to -2.
    if (diff > T(0.5) || (diff == T(0.5) && std::fmod(floor, T(2)) != 0)) result = floor + 1;
    // Saturates before the cast, since converting an out-of-range value to int is undefined. As a
    // float, INT_MAX rounds up to 2^31, hence >= and not >.
    if (result >= static_cast<T>(INT_MAX)) return INT_MAX;
    if (result <= static_cast<T>(INT_MIN)) return INT_MIN;
    return static_cast<int>(result);
}

/// A lattice point's hash: a fixed mix of its two coordinates (splitmix64 finaliser).
uint32_t LatticeHash(int64_t x, int64_t y) {
    // Unsigned arithmetic wraps on overflow. The offset on y keeps the origin from entering the
    // mix as 0, which the steps below would leave at 0.
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                 (static_cast<uint64_t>(y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return static_cast<uint32_t>(h);
}

/// The dot product of one of eight unit gradients (picked by the hash) with the offset from its point.
float LatticeGradient(uint32_t hash, float dx, float dy) {
    // sqrt(1/2) gives the diagonal gradients length 1, like those along the axes.
    constexpr float kDiagonal = 0.70710678f;
    switch (hash & 7u) {
        case 0:
            return dx;
        case 1:
            return -dx;
        case 2:
            return dy;
        case 3:
            return -dy;
        case 4:
            return (dx + dy) * kDiagonal;
        case 5:
            return (dx - dy) * kDiagonal;
        case 6:
            return (dy - dx) * kDiagonal;
        default:
            return -(dx + dy) * kDiagonal;
    }
}

/// 6t^5 - 15t^4 + 10t^3: flat at both ends, so the noise's slope is continuous across cells.
float NoiseFade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

/// The lattice cell of a coordinate and the fraction into it; beyond 2^62 every value shares one cell.
int64_t NoiseCell(float value, float& fraction) {
    double cell = std::floor(static_cast<double>(value));
    // A tiny negative value such as -1e-10 rounds to fraction 1 in cell -1, which blends to the
    // same noise as fraction 0 in cell 0.
    fraction = static_cast<float>(static_cast<double>(value) - cell);
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    // The limit keeps the cast defined and leaves room for the caller's + 1.
    return static_cast<int64_t>(std::clamp(cell, -kLimit, kLimit));
}

}  // namespace

float Mathf::Clamp(float value, float min, float max) {
    // A NaN value fails both comparisons and comes back as NaN.
    return value < min ? min : (value > max ? max : value);
}

int Mathf::Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}

float Mathf::Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Mathf::Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

glm::vec3 Mathf::Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Mathf::LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float Mathf::InverseLerp(float a, float b, float value) {
    // Also works with a above b: from 10 to 0, the value 4 gives -6 / -10 = 0.6.
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

bool Mathf::Approximately(float a, float b) {
    // The comparison is strict, so the Epsilon term is what makes 0 equal to 0.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}

float Mathf::Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

float Mathf::Repeat(float t, float length) {
    // Written as a negation so that a NaN length gives 0 too.
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // For a tiny negative t the subtraction can round up to length itself, which lies outside the
    // range and becomes 0.
    return r >= length ? 0.0f : Clamp(r, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    // For t = 7 and length = 5, the wrap over 10 keeps 7, and 5 - |7 - 5| gives 3.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    // From 10 to 350 the difference 340 becomes -20; from 350 to 10 it is -340, wrapped to 20.
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

float Mathf::NormalizeAngle(float degrees) {
    return DeltaAngle(0.0f, degrees);
}

float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::Angle(const glm::vec3& from, const glm::vec3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    float cosine = Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Rad2Deg;
}

float Mathf::SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    float angle = Angle(from, to);
    // Exactly opposite directions have a zero cross product, so they give the positive angle.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

glm::vec3 Mathf::MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    glm::vec3 diff = target - current;
    float squared = glm::dot(diff, diff);
    // The sign check is needed because squaring would make a negative maxDistance look like a
    // positive reach. The zero test avoids dividing by a zero length.
    if (squared == 0.0f || (maxDistance >= 0.0f && squared <= maxDistance * maxDistance)) return target;
    return current + diff / std::sqrt(squared) * maxDistance;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at current + delta, not target, to keep the short way: 350 towards 10 by 5 gives 355,
    // not 345.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float dt) {
    if (!(dt > 0.0f)) return current;
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) with a polynomial in the denominator.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float goal = target;
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    // Where the change was limited, the spring pulls towards this nearer point; goal keeps the
    // real target for the overshoot test.
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Rising from 0 to 10 with output 10.3, both sides are true; falling from 10 to 0 with output
    // -0.2, both are false. Either match means the goal was passed.
    if ((goal - current > 0.0f) == (output > goal)) {  // overshot: stop at the goal
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

glm::vec3 Mathf::SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                            float smoothTime, float maxSpeed, float dt) {
    if (!(dt > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - target;
    float maxChange = maxSpeed * smoothTime;
    float length = glm::length(change);
    // Scales the whole vector to keep its direction: with maxChange 5, (6, 0, 8) of length 10
    // becomes (3, 0, 4).
    if (length > maxChange && length > 0.0f) change *= maxChange / length;
    glm::vec3 moved = current - change;
    glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = moved + (change + temp) * decay;
    // The dot product is positive once output lies beyond the target, seen from current.
    if (glm::dot(target - current, output - target) > 0.0f) {  // overshot: stop at the goal
        output = target;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

float Mathf::ExpEaseFactor(float rate, float dt) {
    // The remaining gap shrinks by exp(-2 rate dt), and such factors multiply: at rate 1, one step
    // of 0.5 or two of 0.25 leave about 0.368 of it.
    return Clamp01(1.0f - std::exp(-2.0f * rate * dt));
}

float Mathf::ExpEase(float a, float b, float rate, float dt) {
    return a + (b - a) * ExpEaseFactor(rate, dt);
}

glm::vec3 Mathf::ExpEase(const glm::vec3& a, const glm::vec3& b, float rate, float dt) {
    return a + (b - a) * ExpEaseFactor(rate, dt);
}

glm::quat Mathf::ExpEase(const glm::quat& a, const glm::quat& b, float rate, float dt) {
    return Quat::Slerp(a, b, ExpEaseFactor(rate, dt));
}

float Mathf::GradientNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    float fx = 0.0f, fy = 0.0f;
    const int64_t ix = NoiseCell(x, fx);
    const int64_t iy = NoiseCell(y, fy);
    const float n00 = LatticeGradient(LatticeHash(ix, iy), fx, fy);
    // Each corner takes the offset from its own lattice point, so its contribution is 0 there.
    const float n10 = LatticeGradient(LatticeHash(ix + 1, iy), fx - 1.0f, fy);
    const float n01 = LatticeGradient(LatticeHash(ix, iy + 1), fx, fy - 1.0f);
    const float n11 = LatticeGradient(LatticeHash(ix + 1, iy + 1), fx - 1.0f, fy - 1.0f);
    const float u = NoiseFade(fx);
    const float v = NoiseFade(fy);
    const float bottom = n00 + (n10 - n00) * u;
    const float top = n01 + (n11 - n01) * u;
    // Unit gradients keep the blend within +-sqrt(1/2), reached at a cell's centre.
    return Clamp01(0.5f + (bottom + (top - bottom) * v) * 0.70710678f);
}

int Mathf::RoundHalfEven(float value) {
    return RoundEven(value);
}

int Mathf::RoundHalfEven(double value) {
    return RoundEven(value);
}

double Mathf::RoundHalfAway(double value, int decimals) {
    // The scale stays within 1 to 10^15, so negative decimals count as 0. With one decimal, 1.25
    // becomes 12.5, rounds to 13 and gives 1.3.
    double scale = std::pow(10.0, std::clamp(decimals, 0, 15));
    return std::round(value * scale) / scale;
}

}  // namespace engine
