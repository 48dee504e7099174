/*
 * Draws numbers, points and rotations from one shared generator. Each draw goes through NextUInt
 * and advances that generator, so adding or removing a call shifts what later callers get. Some
 * methods redraw until a value fits, so the count used per call can vary.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <numbers>

namespace engine {

std::mt19937& Random::Engine() {
    // Created on first use with a fixed seed, so drawing works before Seed is called.
    static std::mt19937 engine(5489u);
    return engine;
}

void Random::Seed(uint32_t seed) {
    Engine().seed(seed);
}

uint32_t Random::NextUInt() {
    return static_cast<uint32_t>(Engine()());
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Reject the top sliver so every value is equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // For a span of 10, limit is 4294967290 and the six values from there up are drawn again;
    // otherwise offsets 0 to 5 would come up slightly more often.
    uint64_t r;
    do r = NextUInt();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Value() {
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float maxInclusive) {
    float v = min + (maxInclusive - min) * Value();
    // Guard the ends against rounding so the result never leaves the range.
    float lo = std::fmin(min, maxInclusive), hi = std::fmax(min, maxInclusive);
    return std::fmin(std::fmax(v, lo), hi);
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    // Equal slices of z cover equal areas of the sphere, so a uniform z does not crowd points at
    // the poles.
    float z = Range(-1.0f, 1.0f);
    float phi = Value() * 2.0f * std::numbers::pi_v<float>;
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return glm::vec3(r * std::cos(phi), r * std::sin(phi), z);
}

glm::quat Random::Rotation() {
    // Shoemake's method: uniform over the rotation group.
    float u1 = Value(), u2 = Value() * 2.0f * std::numbers::pi_v<float>,
          u3 = Value() * 2.0f * std::numbers::pi_v<float>;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return glm::normalize(glm::quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

}  // namespace engine
