// The AI's angle, smoothing and segment arithmetic, the pinch reading and mesh cloning. The physics
// queries are in UtilQueries.cpp, the view distance through the area markers in UtilViewDistance.cpp.

#include "game/ai/Util.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/input/Input.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Time.h"

namespace game {

using engine::Mathf;

namespace {

// The smoothing factor of this frame: 1 - e^(-2 speed dt), held to 0..1.
float Factor(float speed) {
    // At speed 5 and a 0.02 s frame this is 1 - e^-0.2, about 0.18. The shares left over multiply,
    // so toward a fixed target two 0.01 s frames cover as much as one of 0.02 s.
    return Mathf::ExpEaseFactor(speed, engine::Time::DeltaTime());
}

// The angle in degrees between (x, y) and (1, 0), 0..180; 0 for a zero or broken vector.
float AngleFromXAxis(float x, float y) {
    // The absolute value folds both sides of the axis together, so the sign is lost here and each
    // caller puts it back by its own rule.
    const float angle = std::atan2(std::fabs(y), x) * Mathf::Rad2Deg;
    return std::isfinite(angle) ? angle : 0.0f;
}

}  // namespace

// --- angles and vectors ---------------------------------------------------------------------------------

float Util::HorizontalAngle(glm::vec3 v) {
    // z goes in as the axis, which makes +z read 0: (1, 0, 0) gives 90, (-1, 0, 0) gives -90 and
    // straight back gives 180.
    const float angle = AngleFromXAxis(v.z, v.x);
    return v.x < 0.0f ? -angle : angle;
}

glm::vec3 Util::HorizontalVector(float angle) {
    const float radians = angle * Mathf::Deg2Rad;
    return glm::vec3(std::sin(radians), 0.0f, std::cos(radians));
}

float Util::VerticalAngle(glm::vec3 v) {
    // A horizontal length is never negative, so the angle stays within 0..90 before the sign is
    // set; straight up comes out as -90.
    const float angle = AngleFromXAxis(std::sqrt(v.x * v.x + v.z * v.z), v.y);
    return v.y <= 0.0f ? angle : -angle;
}

glm::vec3 Util::Vector(float yaw, float pitch) {
    const float y = yaw * Mathf::Deg2Rad;
    const float p = pitch * Mathf::Deg2Rad;
    return glm::vec3(std::sin(y), -std::sin(p), std::cos(y));
}

float Util::ClampAngle(float angle) {
    // One remainder instead of a loop, so a huge angle costs nothing and a broken one cannot spin.
    float wrapped = std::fmod(angle, 360.0f);
    // The remainder keeps the sign of the angle and lies inside -360..360, so one correction is
    // enough: 270 becomes -90 and -270 becomes 90. Both 180 and -180 stay as they are.
    if (wrapped > 180.0f) wrapped -= 360.0f;
    if (wrapped < -180.0f) wrapped += 360.0f;
    return wrapped;
}

// --- smoothing ------------------------------------------------------------------------------------------

float Util::Lerp(float a, float b, float speed) {
    return a + (b - a) * Factor(speed);
}

glm::vec3 Util::Lerp(glm::vec3 a, glm::vec3 b, float speed) {
    return a + (b - a) * Factor(speed);
}

glm::quat Util::Lerp(glm::quat a, glm::quat b, float speed) {
    // Rotations have no straight blend here; this form gives the same result as Slerp.
    return Slerp(a, b, speed);
}

void Util::Lerp(float* value, float target, float speed) {
    if (value) *value = Lerp(*value, target, speed);
}

void Util::Lerp(glm::vec3* value, glm::vec3 target, float speed) {
    if (value) *value = Lerp(*value, target, speed);
}

float Util::LerpAngle(float a, float b, float speed) {
    // From 350 to 10 the raw difference of -340 repeats to 20, so the turn runs forward through
    // 360. The result is not wrapped and may pass 360.
    float delta = Mathf::Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    // Only the lower bound needs holding: a negative speed would make the factor negative and turn
    // away from b.
    const float factor = 1.0f - std::exp(-2.0f * speed * engine::Time::DeltaTime());
    return a + delta * (factor > 0.0f ? factor : 0.0f);
}

void Util::LerpAngle(float* value, float target, float speed) {
    if (value) *value = LerpAngle(*value, target, speed);
}

glm::vec3 Util::Slerp(glm::vec3 a, glm::vec3 b, float speed) {
    const float t = Factor(speed);
    const float lengthA = glm::length(a);
    const float lengthB = glm::length(b);
    // Without two directions there is nothing to turn between: a straight blend.
    if (!(lengthA > 1e-6f) || !(lengthB > 1e-6f)) return a + (b - a) * t;
    const glm::vec3 from = a / lengthA;
    const glm::vec3 to = b / lengthB;
    const float angle = Mathf::Angle(from, to);
    glm::vec3 axis = glm::cross(from, to);
    // The cross product vanishes for equal and for opposite directions, and normalizing it would
    // then break. The angle tells the two apart: nearly equal directions can blend straight.
    if (glm::length(axis) < 1e-6f) {
        if (angle < 90.0f) return a + (b - a) * t;
        // Opposite directions: turn about any axis square to them.
        axis = glm::cross(
            from, std::fabs(from.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f));
    }
    // Direction and length are eased separately. With lengths 2 and 4, 90 degrees apart and t =
    // 0.5, the result is turned 45 degrees and is 3 long.
    const glm::quat turn = engine::Quat::AngleAxis(angle * t, glm::normalize(axis));
    return (turn * from) * (lengthA + (lengthB - lengthA) * t);
}

glm::quat Util::Slerp(glm::quat a, glm::quat b, float speed) {
    return engine::Quat::Slerp(a, b, Factor(speed));
}

void Util::Move(float& value, float target, float speed) {
    // The speed is the step of this one call, with no frame time in it: 3 moved toward 10 by 4
    // gives 7, then 10. The negated test also turns away a NaN speed.
    if (!(speed > 0.0f) || !std::isfinite(target)) return;
    if (value < target)
        value = value + speed < target ? value + speed : target;
    else if (value > target)
        value = value - speed > target ? value - speed : target;
}

void Util::Move(glm::vec3& value, glm::vec3 target, float speed) {
    // A step of no length or backwards is no move, as for the float form.
    if (!(speed > 0.0f) || !engine::IsFinite(target)) return;
    const glm::vec3 delta = target - value;
    const float distance = glm::length(delta);
    // Already at the target, or a NaN distance: the value is left untouched.
    if (!(distance > 0.0f)) return;
    value = distance <= speed ? target : value + delta * (speed / distance);
}

void Util::MoveAngle(float& angle, float target, float speed) {
    if (!(speed > 0.0f) || !std::isfinite(target)) return;
    // From 350 toward 10 the difference is 20, so a step of 5 gives 355. The last step adds the
    // difference instead of storing the target, so the angle runs on to 370 without a jump.
    const float delta = Mathf::DeltaAngle(angle, target);
    if (std::fabs(delta) <= speed)
        angle += delta;
    else
        angle += delta > 0.0f ? speed : -speed;
}

// --- segments -------------------------------------------------------------------------------------------

glm::vec3 Util::VectorToSegment(glm::vec3 point, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    if (!(lengthSquared > Mathf::Epsilon)) return a - point;
    // For the point (1, 2, 0) and a segment from the origin to (4, 0, 0), t is 4 / 16 = 0.25 and
    // the result is (0, -2, 0). Clamping keeps the closest point between the ends.
    const float t = Mathf::Clamp01(glm::dot(point - a, ab) / lengthSquared);
    return a + ab * t - point;
}

float Util::DistanceToSegment(glm::vec3 point, glm::vec3 a, glm::vec3 b) {
    return glm::length(VectorToSegment(point, a, b));
}

glm::vec3 Util::FindClosestToPath(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    if (!(lengthSquared > 0.0f)) return a;
    // Height plays no part in t, but the returned point takes its height from the segment: on (0,
    // 0, 0) to (10, 4, 0), p = (5, 9, 3) gives (5, 2, 0).
    const float t = Mathf::Clamp01(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquared);
    return a + (b - a) * t;
}

float Util::FindDeltaPath(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    if (!(lengthSquared > 0.0f)) return 0.0f;
    // Without the clamp the value tells where p lies along the path: below 0 before a, above 1
    // past b, so 1.5 is half a length beyond b.
    return ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquared;
}

// --- input, meshes --------------------------------------------------------------------------------------

float Util::GetPinch() {
    if (engine::Input::TouchCount() != 2) return 0.0f;
    const engine::Touch first = engine::Input::GetTouch(0);
    const engine::Touch second = engine::Input::GetTouch(1);
    const float now = glm::length(first.position - second.position);
    // Taking each touch's movement off its position gives where it was before. Fingers spreading
    // from 100 to 130 apart read +30, closing ones read negative.
    const float before =
        glm::length((first.position - first.deltaPosition) - (second.position - second.deltaPosition));
    return now - before;
}

std::unique_ptr<engine::Mesh> Util::Clone(const engine::Mesh& mesh, std::span<const int> triangles) {
    auto clone = std::make_unique<engine::Mesh>(mesh.Name());
    // All vertices are copied, even those the given triangles leave out, so indices made for the
    // source mesh stay valid in the clone.
    clone->SetVertices(mesh.Vertices());
    for (int channel = 0; channel < 4; ++channel) clone->SetUVs(channel, mesh.GetUVs(channel));
    clone->SetColors(mesh.Colors());
    clone->SetNormals(mesh.Normals());
    clone->SetTriangles(std::vector<int>(triangles.begin(), triangles.end()));
    return clone;
}

}  // namespace game
