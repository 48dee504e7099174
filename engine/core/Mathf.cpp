#include "engine/core/Mathf.h"

#include <algorithm>
#include <climits>
#include <cmath>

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
    if (diff > T(0.5) || (diff == T(0.5) && std::fmod(floor, T(2)) != 0)) result = floor + 1;
    if (result >= static_cast<T>(INT_MAX)) return INT_MAX;
    if (result <= static_cast<T>(INT_MIN)) return INT_MIN;
    return static_cast<int>(result);
}

}  // namespace

float Mathf::Clamp(float value, float min, float max) {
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
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

bool Mathf::Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}

float Mathf::Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

float Mathf::Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    return r >= length ? 0.0f : Clamp(r, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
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
    float cosine = Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Rad2Deg;
}

float Mathf::SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    float angle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

glm::vec3 Mathf::MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    glm::vec3 diff = target - current;
    float squared = glm::dot(diff, diff);
    if (squared == 0.0f || (maxDistance >= 0.0f && squared <= maxDistance * maxDistance)) return target;
    return current + diff / std::sqrt(squared) * maxDistance;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float dt) {
    if (!(dt > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float goal = target;
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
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
    if (length > maxChange && length > 0.0f) change *= maxChange / length;
    glm::vec3 moved = current - change;
    glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = moved + (change + temp) * decay;
    if (glm::dot(target - current, output - target) > 0.0f) {  // overshot: stop at the goal
        output = target;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

float Mathf::ExpEaseFactor(float rate, float dt) {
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

int Mathf::RoundHalfEven(float value) {
    return RoundEven(value);
}

int Mathf::RoundHalfEven(double value) {
    return RoundEven(value);
}

double Mathf::RoundHalfAway(double value, int decimals) {
    double scale = std::pow(10.0, std::clamp(decimals, 0, 15));
    return std::round(value * scale) / scale;
}

}  // namespace engine
