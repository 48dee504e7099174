#include "game/combat/GrenadePath.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/Physics.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/Layers.h"

namespace game {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// How far behind the grenade its path ray starts, and how far behind it a surface may still count as hit
// (the physics reports a near surface slightly early).
constexpr float kRayBackOff = 0.1f;
constexpr float kBehindTolerance = 0.02f;

/// The scenery a grenade bounces off: "Default" and "Ground".
uint32_t SceneryMask() {
    return static_cast<uint32_t>(Layers::Get().SceneLayerMasks);
}

}  // namespace

glm::vec3 GrenadePath::Origin(const CharacterMotor& motor, float angle) {
    glm::vec3 offset;
    if (motor.IsInLowCover()) {
        offset = motor.Grenade.CrouchOrigin;
    } else {
        offset = motor.Grenade.StandingOrigin;
        offset.x += motor.BodyRadius() + 0.25f;
    }
    if (motor.IsThrowingLeft()) offset.x = -offset.x;
    return motor.GetNode()->Position() + engine::Quat::AngleAxis(angle, kUp) * offset;
}

glm::vec3 GrenadePath::GetVelocity(glm::vec3 origin, glm::vec3 target, float maxVelocity, float gravity) {
    if (!engine::IsFinite(origin) || !engine::IsFinite(target) || !engine::IsFinite(maxVelocity) ||
        !engine::IsFinite(gravity))
        return glm::vec3(0.0f);
    glm::vec3 h = target - origin;
    h.y = 0.0f;
    const float x = glm::length(h);
    const float y = target.y - origin.y;
    const float g = gravity;
    const float v = maxVelocity;
    float angle = 45.0f * engine::Mathf::Deg2Rad;
    float speed = v;
    const float d = v * v * v * v - g * (g * x * x + 2.0f * y * v * v);
    if (d > 0.0f && x > 1e-6f && g > 0.0f) {
        const float high = std::atan((v * v + std::sqrt(d)) / (g * x));
        if (high > angle) {
            const float t = std::tan(angle);
            const float denominator = 2.0f * t - 2.0f * y / x;
            if (denominator > 0.0f)
                speed = std::sqrt(g * x * (1.0f + t * t) / denominator);
            else
                angle = std::atan((v * v - std::sqrt(d)) / (g * x));  // no 45-degree throw reaches it
        } else {
            angle = high;
        }
    }
    const glm::vec3 flat = x > 1e-6f ? h / x : glm::vec3(0.0f);
    const glm::vec3 velocity = (flat * std::cos(angle) + kUp * std::sin(angle)) * speed;
    return engine::IsFinite(velocity) ? velocity : glm::vec3(0.0f);
}

void GrenadePath::Step(float dt, float gravity, float bounciness, glm::vec3& position, glm::vec3& velocity) {
    const float speed = glm::length(velocity);
    engine::RaycastHit hit;
    // The ray starts a little behind the grenade: one that starts a hair's breadth above a surface misses
    // it (the physics' collision margin), and a grenade settling on the ground gets that close between its
    // small bounces, so it would drop through the floor. Distances count from the grenade all the same; a
    // surface found behind the grenade (a thin wall it is leaving) is not one it runs into.
    const glm::vec3 direction = speed > 0.0f ? velocity / speed : glm::vec3(0.0f);
    if (speed > 0.0f &&
        engine::Physics::Raycast(position - direction * kRayBackOff, direction, hit, speed * dt + kRayBackOff,
                                 SceneryMask(), engine::QueryTriggers::Ignore) &&
        hit.distance >= kRayBackOff - kBehindTolerance) {
        position += direction * std::max(0.0f, hit.distance - kRayBackOff - 0.05f);
        velocity = glm::reflect(velocity, hit.normal) * bounciness;
    } else {
        position += velocity * dt;
    }
    velocity -= kUp * (gravity * dt);
}

int GrenadePath::Calculate(glm::vec3 origin, glm::vec3 target, float maxVelocity, std::span<glm::vec3> points,
                           float gravity, float timer, float bounciness, float step) {
    if (points.empty() || !(step > 0.0f) || !engine::IsFinite(origin) || !engine::IsFinite(target) ||
        !engine::IsFinite(maxVelocity) || !engine::IsFinite(gravity) || !engine::IsFinite(timer) ||
        !engine::IsFinite(step))
        return 0;
    int count = 0;
    points[count++] = origin;
    glm::vec3 position = origin;
    glm::vec3 velocity = GetVelocity(origin, target, maxVelocity, gravity);
    float t = 0.0f;
    while (timer > 0.0f && count < static_cast<int>(points.size()) && glm::length(velocity) > 0.1f) {
        Step(step, gravity, bounciness, position, velocity);
        t += step;
        points[count++] = position;
        if (t >= timer) break;
    }
    return count;
}

int GrenadePath::CalculateWithVelocity(glm::vec3 origin, glm::vec3 velocity, std::span<glm::vec3> points,
                                       float gravity, float timer, float bounciness, float step) {
    if (points.empty() || !(step > 0.0f) || !engine::IsFinite(origin) || !engine::IsFinite(velocity) ||
        !engine::IsFinite(gravity) || !engine::IsFinite(timer) || !engine::IsFinite(step))
        return 0;
    int count = 0;
    points[count++] = origin;
    glm::vec3 position = origin;
    float t = 0.0f;
    while (timer > 0.0f && count < static_cast<int>(points.size()) && glm::length(velocity) > 0.1f) {
        Step(step, gravity, bounciness, position, velocity);
        t += step;
        points[count++] = position;
        if (t >= timer) break;
    }
    return count;
}

int GrenadePath::Calculate(glm::vec3 origin, glm::vec3 direction, float angle, float speed,
                           std::span<glm::vec3> points, float gravity, float timer, float bounciness,
                           float step) {
    direction.y = 0.0f;
    const float length = glm::length(direction);
    if (!(length > 1e-6f) || !engine::IsFinite(angle) || !engine::IsFinite(speed)) return 0;
    const float a = angle * engine::Mathf::Deg2Rad;
    const glm::vec3 velocity = (direction / length * std::cos(a) + kUp * std::sin(a)) * speed;
    return CalculateWithVelocity(origin, velocity, points, gravity, timer, bounciness, step);
}

int GrenadePath::CalculateParabola(glm::vec3 origin, glm::vec3 target, std::span<glm::vec3> points,
                                   float step) {
    if (points.empty() || !(step > 0.0f) || !engine::IsFinite(origin) || !engine::IsFinite(target) ||
        !engine::IsFinite(step))
        return 0;
    constexpr float kGravity = 10.0f;
    constexpr float kCos45 = 0.7071f;
    glm::vec3 h = target - origin;
    h.y = 0.0f;
    const float x = glm::length(h);
    const float y = target.y - origin.y;
    const glm::vec3 flat = x > 1e-6f ? h / x : glm::vec3(0.0f);
    // At 45 degrees (tan 1) the throw reaches (x, y) when v^2 = g x^2 / (2 cos^2 (x - y)); out of reach
    // (at or above the 45-degree line) the parabola simply runs until the buffer is full.
    const float reach = x - y;
    const float speed = reach > 1e-6f ? std::sqrt(kGravity * x * x / (2.0f * kCos45 * kCos45 * reach)) : 0.0f;
    const float horizontal = speed * kCos45;
    int count = 0;
    for (float t = 0.0f; count < static_cast<int>(points.size()); t += step) {
        const glm::vec3 point =
            origin + flat * (horizontal * t) + kUp * (horizontal * t - 0.5f * kGravity * t * t);
        points[count++] = point;
        if (glm::length(point - target) <= 0.1f) break;
    }
    return count;
}

}  // namespace game
