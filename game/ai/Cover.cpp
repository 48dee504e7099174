/*
 * Answers geometric questions about box covers and links neighbouring ones, using one shared
 * registry keyed by node instance id. Awake finds the collider, OnEnable registers the cover, and
 * Start then searches the registry for neighbours and sets the stand points; OnDisable and
 * OnDestroy undo the registration and the links. Corner, closest-point and climb queries go
 * through geometry(), which computes the box once on first use, while the angle tests read the
 * node's current yaw.
 */
#include "game/ai/Cover.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"

namespace game {

using engine::Mathf;

namespace {

// The map is built on the first call and does not own its covers; OnDisable must take each one
// out.
std::unordered_map<int, Cover*>& Registry() {
    static std::unordered_map<int, Cover*> covers;
    return covers;
}

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// Yaw in degrees from +Z towards +X, so a forward of (1, 0, 0) gives 90. A forward straight up or
// down has no heading and counts as 0.
float YawOf(const engine::Node& node) {
    const glm::vec3 f = node.Forward();
    if (f.x == 0.0f && f.z == 0.0f) return 0.0f;
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

}  // namespace

const std::unordered_map<int, Cover*>& Cover::Covers() {
    return Registry();
}

Cover* Cover::Of(const engine::Node* node) {
    if (!node) return nullptr;
    const auto& covers = Registry();
    auto it = covers.find(node->InstanceId());
    return it == covers.end() ? nullptr : it->second;
}

void Cover::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "OpenLeft", OpenLeft);
    engine::FieldReader::Read(fields, "OpenRight", OpenRight);
    engine::FieldReader::Read(fields, "AdjacentDistance", AdjacentDistance);
    // The negated comparison also catches NaN, which fails every ordering test; the second test
    // stops infinity, which would put every cover within reach.
    if (!(AdjacentDistance >= 0.0f) || !engine::IsFinite(AdjacentDistance)) {
        engine::Log::Warning("Cover field 'AdjacentDistance' must be a number of at least 0; it keeps 1");
        AdjacentDistance = 1.0f;
    }
}

void Cover::Awake() {
    collider_ = GetNode()->GetComponent<engine::BoxCollider>();
    if (!collider_) engine::Log::Error("Cover '{}' has no BoxCollider; it is no cover", GetNode()->Name());
    _users.reserve(4);
}

void Cover::OnEnable() {
    if (!collider_) return;
    Registry()[GetNode()->InstanceId()] = this;
    _registered = true;
}

void Cover::Start() {
    if (!collider_) return;
    findNeighbours();
    const Geometry& g = geometry();
    const glm::vec3 r = GetNode()->Right();
    const glm::vec3 f = GetNode()->Forward();
    const glm::vec3 u = GetNode()->Up();
    const glm::vec3 half = g.size * 0.5f;
    // A box 4 wide and 2 high puts this point 1.5 left of the centre and 0.9 below it. The node's
    // own axes are used, so tilt counts.
    LeftCornerPosition = g.center - r * (half.x - 0.5f) - f * 0.5f - u * (half.y - 0.1f);
    RightCornerPosition = g.center + r * (half.x - 0.5f) - f * 0.5f - u * (half.y - 0.1f);
}

void Cover::OnDisable() {
    if (!_registered) return;
    _registered = false;
    auto& covers = Registry();
    auto it = covers.find(GetNode()->InstanceId());
    // The entry is erased only while it still points here, since another cover registered under
    // the same id may have replaced it.
    if (it != covers.end() && it->second == this) covers.erase(it);
}

void Cover::OnDestroy() {
    OnDisable();
    // A neighbour that goes leaves no dangling link behind.
    for (const auto& [id, cover] : Registry()) {
        if (cover->LeftAdjacent == this) cover->LeftAdjacent = nullptr;
        if (cover->RightAdjacent == this) cover->RightAdjacent = nullptr;
    }
    // The registry holds only enabled covers, so a disabled neighbour is reached through our own
    // links, which must therefore be cleared last.
    if (LeftAdjacent && LeftAdjacent->RightAdjacent == this) LeftAdjacent->RightAdjacent = nullptr;
    if (RightAdjacent && RightAdjacent->LeftAdjacent == this) RightAdjacent->LeftAdjacent = nullptr;
    LeftAdjacent = RightAdjacent = nullptr;
}

// A neighbour is a cover whose facing corner lies within AdjacentDistance of ours at our bottom height and
// whose yaw turns from ours by an angle in the side's range; the nearest wins and learns us in return.
void Cover::findNeighbours() {
    const float height = Bottom();
    const float angle = Angle();
    auto search = [&](bool left) {
        // Both corners are taken at the same height, so the distance is purely horizontal and a
        // step in ground level does not count.
        const glm::vec3 mine = left ? LeftCorner(height) : RightCorner(height);
        Cover* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (const auto& [id, other] : Registry()) {
            if (other == this || !other->IsActiveAndEnabled()) continue;
            const glm::vec3 theirs = left ? other->RightCorner(height) : other->LeftCorner(height);
            const float distance = glm::distance(mine, theirs);
            if (distance > AdjacentDistance) continue;
            // With our yaw 0, a cover at yaw 90 turns by 90 and can join only on the right; one at
            // 330 turns by -30 and fits either side.
            const float turn = Mathf::DeltaAngle(angle, other->Angle());
            const bool inRange =
                left ? (turn >= -120.0f && turn <= 60.0f) : (turn >= -60.0f && turn <= 120.0f);
            if (!inRange || distance >= bestDistance) continue;
            best = other;
            bestDistance = distance;
        }
        return best;
    };
    // A link already present, such as one set by a neighbour that started earlier, is kept and no
    // search runs.
    if (!LeftAdjacent) {
        if (Cover* found = search(true)) {
            LeftAdjacent = found;
            found->RightAdjacent = this;
        }
    }
    if (!RightAdjacent) {
        if (Cover* found = search(false)) {
            RightAdjacent = found;
            found->LeftAdjacent = this;
        }
    }
}

const Cover::Geometry& Cover::geometry() const {
    if (_geometry.ready || !collider_) return _geometry;
    const engine::Node* node = GetNode();
    Geometry& g = _geometry;
    g.center = node->TransformPoint(collider_->Center());
    const float yaw = YawOf(*node);
    // Only the yaw enters the orientation, so Forward and Right stay horizontal however the node
    // tilts. The opposite yaw takes world offsets back into the box's frame.
    g.orientation = engine::Quat::AngleAxis(yaw, kUp);
    g.negativeOrientation = engine::Quat::AngleAxis(-yaw, kUp);
    const glm::vec3 scale = node->LossyScale();
    g.size = glm::abs(collider_->Size() * scale);
    const float halfHeight = g.size.y * 0.5f;
    g.top = (g.center + node->Up() * halfHeight).y;
    g.bottom = (g.center - node->Up() * halfHeight).y;
    g.leftCorner = g.center + g.orientation * glm::vec3(-g.size.x * 0.5f, 0.0f, -g.size.z * 0.5f);
    g.rightCorner = g.center + g.orientation * glm::vec3(g.size.x * 0.5f, 0.0f, -g.size.z * 0.5f);
    g.ready = engine::IsFinite(g.center) && engine::IsFinite(g.size);
    if (!g.ready) {
        // A cover placed at a non-finite spot answers from the origin rather than spreading NaN.
        g = Geometry{};
        // Marking the fallback ready avoids a recomputation on each call; its zero width also
        // makes GetClimbAt answer 0.
        g.ready = true;
    }
    return _geometry;
}

glm::vec3 Cover::Forward() const {
    return geometry().orientation * glm::vec3(0.0f, 0.0f, 1.0f);
}

glm::vec3 Cover::Right() const {
    return geometry().orientation * glm::vec3(1.0f, 0.0f, 0.0f);
}

glm::vec3 Cover::Left() const {
    return -GetNode()->Right();
}

float Cover::Angle() const {
    return YawOf(*GetNode());
}

float Cover::Top() const {
    return geometry().top;
}

float Cover::Bottom() const {
    return geometry().bottom;
}

float Cover::Width() const {
    return geometry().size.x;
}

float Cover::Height() const {
    return geometry().size.y;
}

float Cover::Depth() const {
    return geometry().size.z;
}

glm::vec3 Cover::ClosestPointTo(glm::vec3 position, float margin, float offset) const {
    const Geometry& g = geometry();
    const glm::vec3 local = g.negativeOrientation * (position - g.center);
    // Width 4 and margin 0.3 give half 1.7, so a local x of 2.5 is pulled back to 1.7. The floor
    // of 0 keeps the clamp bounds in order when the margin exceeds half the width; the point is
    // then the middle.
    const float half = std::max(0.0f, g.size.x * 0.5f - margin);
    const glm::vec3 closest(std::clamp(local.x, -half, half), local.y, -g.size.z * 0.5f);
    return g.center + g.orientation * closest - Forward() * offset;
}

glm::vec3 Cover::LeftCorner(float height, float offset) const {
    glm::vec3 corner = geometry().leftCorner + Left() * offset;
    corner.y = height;
    return corner;
}

glm::vec3 Cover::RightCorner(float height, float offset) const {
    glm::vec3 corner = geometry().rightCorner + Right() * offset;
    corner.y = height;
    return corner;
}

bool Cover::IsInFront(glm::vec3 position, bool strict) const {
    const glm::vec3 toCover = ClosestPointTo(position) - position;
    const float length = glm::length(toCover);
    // A position on the rear line has no direction to it and counts as not in front; NaN is
    // refused too.
    if (!(length > 1e-6f)) return false;
    // Standing 1 behind the rear line and 0.3 past an end gives about 0.96 and passes both limits;
    // 0.5 past gives about 0.89 and passes only the strict one.
    return glm::dot(toCover / length, Forward()) >= (strict ? 0.85f : 0.95f);
}

bool Cover::IsFront(float angle, float margin) const {
    // With the cover at yaw 90, an angle of 60 gives d = 30. The limits are inclusive, so with
    // margin 0 d = 90 passes both IsFront and IsBack.
    const float d = Mathf::DeltaAngle(angle, Angle());
    return d >= -90.0f + margin && d <= 90.0f - margin;
}

bool Cover::IsBack(float angle, float margin) const {
    const float d = Mathf::DeltaAngle(angle, Angle());
    return d >= 90.0f + margin || d <= -90.0f - margin;
}

bool Cover::IsLeft(float angle, float margin) const {
    const float d = Mathf::DeltaAngle(angle, Angle());
    return d >= margin && d <= 180.0f - margin;
}

bool Cover::IsRight(float angle, float margin) const {
    const float d = Mathf::DeltaAngle(angle, Angle());
    return d >= -180.0f + margin && d <= -margin;
}

bool Cover::IsFrontField(float angle, float fieldOfView) const {
    // A field of 90 gives margin 45 and accepts d from -45 to 45; 180 gives the whole front half.
    return IsFront(angle, (180.0f - fieldOfView) * 0.5f);
}

bool Cover::IsLeftField(float angle, float fieldOfView) const {
    return IsLeft(angle, (180.0f - fieldOfView) * 0.5f);
}

bool Cover::IsRightField(float angle, float fieldOfView) const {
    return IsRight(angle, (180.0f - fieldOfView) * 0.5f);
}

bool Cover::isAdjacent(const Cover* other) const {
    return other != nullptr && (other == LeftAdjacent || other == RightAdjacent);
}

int Cover::ClosestCornerTo(glm::vec3 position, float offset, glm::vec3& corner) const {
    const glm::vec3 left = LeftCorner(0.0f, -offset);
    const glm::vec3 right = RightCorner(0.0f, -offset);
    // Both corners sit at height 0, so the position's own height weighs equally on both distances
    // and cannot change the choice. The corner handed back has y 0.
    if (glm::distance(position, left) < glm::distance(position, right)) {
        corner = left;
        return -1;
    }
    corner = right;
    return 1;
}

int Cover::ClosestCornerToSegment(glm::vec3 a, glm::vec3 b, float offset, glm::vec3& corner) const {
    const glm::vec3 left = LeftCorner(0.0f, -offset);
    const glm::vec3 right = RightCorner(0.0f, -offset);
    if (Util::DistanceToSegment(left, a, b) < Util::DistanceToSegment(right, a, b)) {
        corner = left;
        return -1;
    }
    corner = right;
    return 1;
}

float Cover::LeftCornerDistance(glm::vec3 position) const {
    return glm::distance(position, LeftCorner(position.y));
}

float Cover::RightCornerDistance(glm::vec3 position) const {
    return glm::distance(position, RightCorner(position.y));
}

bool Cover::IsByLeftCorner(glm::vec3 position, float distance) const {
    return LeftCornerDistance(position) <= distance;
}

bool Cover::IsByRightCorner(glm::vec3 position, float distance) const {
    return RightCornerDistance(position) <= distance;
}

bool Cover::IsLeftAdjacent(const Cover* other, glm::vec3 position) const {
    if (!other || !other->IsValid()) return false;
    // Measured to the other's rear line, not its corner, and horizontally, because the closest
    // point keeps the position's height.
    if (glm::distance(other->ClosestPointTo(position), position) > AdjacentDistance) return false;
    const float turn = Mathf::DeltaAngle(Angle(), other->Angle());
    return turn >= -120.0f && turn <= 60.0f;
}

bool Cover::IsRightAdjacent(const Cover* other, glm::vec3 position) const {
    if (!other || !other->IsValid()) return false;
    if (glm::distance(other->ClosestPointTo(position), position) > AdjacentDistance) return false;
    const float turn = Mathf::DeltaAngle(Angle(), other->Angle());
    return turn >= -60.0f && turn <= 120.0f;
}

int Cover::GetClimbAt(glm::vec3 position, float radius, float maxClimbHeight, float maxVaultHeight,
                      float vaultDepth) const {
    const Geometry& g = geometry();
    const float width = g.size.x;
    // Without width there is no fraction along the cover to climb at.
    if (!(width > 0.0f)) return 0;
    const glm::vec3 right = Right();
    // The fraction along the cover, 0 at the left corner and 1 at the right: standing 1 from the
    // left end of a width of 4 gives 0.25.
    const float t = glm::dot(right, position - g.leftCorner) / width;
    if (!engine::IsFinite(t)) return 0;
    if (t < 0.0f && !LeftAdjacent) return 0;
    if (t > 1.0f && !RightAdjacent) return 0;
    const float height = g.size.y;
    if (!(height <= maxClimbHeight || height <= maxVaultHeight)) return 0;

    const uint32_t scene = static_cast<uint32_t>(Layers::Get().SceneLayerMasks);
    const glm::vec3 forward = Forward();
    const float top = g.top;
    auto blocked = [scene](glm::vec3 origin, glm::vec3 direction, float distance) {
        // Triggers are ignored, so a cover's own trigger box does not count as an obstacle.
        return engine::Physics::Raycast(origin, direction, distance, scene, engine::QueryTriggers::Ignore);
    };
    auto at = [&](float fraction, float y) {
        glm::vec3 point = g.leftCorner + right * (fraction * width);
        point.y = y;
        return point;
    };
    // The body is probed at its centre and both sides: width 4, radius 0.4 and t 0.25 give 0.15,
    // 0.25 and 0.35.
    const float s = radius / width;
    const float fractions[] = {t - s, t, t + s};
    constexpr glm::vec3 up{0.0f, 1.0f, 0.0f};
    for (float f : fractions) {
        // Each fraction gets three probes: forward just above the top, then upwards from 0.2
        // behind the rear line and from 0.3 ahead of it, for headroom.
        if (blocked(at(f, top + 0.1f), forward, 0.5f)) return 0;
        if (blocked(at(f, top - 0.2f) - forward * 0.2f, up, 2.0f)) return 0;
        if (blocked(at(f, top + 0.1f) + forward * 0.3f, up, 2.0f)) return 0;
    }
    if (height < maxVaultHeight) {
        bool landing = true;
        for (float f : fractions) {
            // The ray starts 0.1 above the top and runs 0.5 down, so it sees anything down to 0.4
            // below the top. One hit turns the vault into a climb.
            if (blocked(at(f, top + 0.1f) + forward * vaultDepth, -up, 0.5f)) {
                landing = false;
                break;
            }
        }
        if (landing) return 2;
    }
    return 1;
}

void Cover::RegisterUser(game::Actor* actor, glm::vec3 position) {
    if (!actor) return;
    // Repeated calls for one actor only move its position, so it never holds two entries.
    for (CoverUser& user : _users) {
        if (user.Actor.Get() == actor) {
            user.Position = position;
            return;
        }
    }
    _users.push_back({actor, position});
}

void Cover::UnregisterUser(game::Actor* actor) {
    // Handles are compared by what they resolve to, so a null actor removes the entries whose
    // handle has become empty.
    std::erase_if(_users, [actor](const CoverUser& user) { return user.Actor.Get() == actor; });
}

}  // namespace game
