/*
 * Turns a collider's local settings and its node's transform into a world shape, and answers
 * geometric questions on that shape. The shape is computed afresh on each request, so nothing here
 * caches a pose. Spheres and capsules share one model, a core segment with a radius around it,
 * where a sphere's segment is a single point. While impl_ is set the collider belongs to a physics
 * world and some setters report changes to it; otherwise they just store the value.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

glm::vec3 AxisOf(int direction) {
    glm::vec3 axis{0.0f};
    axis[std::clamp(direction, 0, 2)] = 1.0f;
    return axis;
}

// Projects point onto the line and clamps the fraction to the segment's ends. Equal ends, as a
// sphere has, return early because the division would be by zero.
glm::vec3 ClosestOnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 point) {
    glm::vec3 ab = b - a;
    float length2 = glm::dot(ab, ab);
    if (length2 <= 0.0f) return a;
    return a + ab * std::clamp(glm::dot(point - a, ab) / length2, 0.0f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// ColliderShape

glm::vec3 ColliderShape::SegmentStart() const {
    if (type != ColliderType::Capsule) return center;
    // The cap centre lies half the height less one radius from the middle: height 2 and radius 0.5
    // put it 0.5 away. The floor of 0 keeps the two ends from crossing when the height is less
    // than twice the radius.
    return center - rotation * AxisOf(direction) * std::max(height * 0.5f - radius, 0.0f);
}

glm::vec3 ColliderShape::SegmentEnd() const {
    if (type != ColliderType::Capsule) return center;
    return center + rotation * AxisOf(direction) * std::max(height * 0.5f - radius, 0.0f);
}

glm::vec3 ColliderShape::ClosestPoint(glm::vec3 point) const {
    switch (type) {
        case ColliderType::Box: {
            // In the box's own frame the nearest point is a clamp on each axis, after which the
            // result is turned back to world space.
            glm::vec3 local = glm::inverse(rotation) * (point - center);
            return center + rotation * glm::clamp(local, -halfExtents, halfExtents);
        }
        case ColliderType::Sphere:
        case ColliderType::Capsule: {
            glm::vec3 core = ClosestOnSegment(SegmentStart(), SegmentEnd(), point);
            glm::vec3 d = point - core;
            float distance = glm::length(d);
            // Besides handling inside points, this return keeps a point lying exactly on the core,
            // at distance 0, away from the division below.
            if (distance <= radius) return point;
            return core + d * (radius / distance);
        }
    }
    return point;
}

Bounds ColliderShape::GetBounds() const {
    if (type == ColliderType::Box) {
        glm::mat3 m = glm::mat3_cast(rotation);
        // Each rotated axis adds its absolute reach on the world axes. Half extents of 1 turned 45
        // degrees about Z reach about 1.41 on X and Y and stay 1 on Z.
        glm::vec3 extents =
            glm::abs(m[0]) * halfExtents.x + glm::abs(m[1]) * halfExtents.y + glm::abs(m[2]) * halfExtents.z;
        return {center, extents};
    }
    glm::vec3 a = SegmentStart();
    glm::vec3 b = SegmentEnd();
    return Bounds::FromMinMax(glm::min(a, b) - glm::vec3(radius), glm::max(a, b) + glm::vec3(radius));
}

void ColliderShape::AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    // Indices are offset by the vertices already present, so several shapes can be appended to the
    // same lists.
    int base = static_cast<int>(vertices.size());
    if (type == ColliderType::Box) {
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the signs of x, y and z: corner 5 is (+x, -y, +z).
            // The face table relies on this numbering.
            glm::vec3 corner((i & 1) ? halfExtents.x : -halfExtents.x,
                             (i & 2) ? halfExtents.y : -halfExtents.y,
                             (i & 4) ? halfExtents.z : -halfExtents.z);
            vertices.push_back(center + rotation * corner);
        }
        // Two triangles per face, wound clockwise seen from outside (left-handed, +Y up).
        static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : kFaces) {
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
        }
        return;
    }
    // Spheres and capsules: rings of a UV sphere, the upper half lifted to the segment's end.
    constexpr int kRings = 6;
    constexpr int kSegments = 12;
    glm::vec3 axis = type == ColliderType::Capsule ? AxisOf(direction) : glm::vec3(0, 1, 0);
    // Starts from a direction that is not parallel to the axis, since a parallel one would make
    // the cross product zero.
    glm::vec3 side = glm::abs(axis.x) < 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    glm::vec3 other = glm::cross(axis, side);
    side = glm::cross(other, axis);
    glm::vec3 low = SegmentStart();
    glm::vec3 high = SegmentEnd();
    for (int r = 0; r <= kRings; ++r) {
        float polar = 3.14159265f * static_cast<float>(r) / kRings;
        float up = -std::cos(polar);
        float around = std::sin(polar);
        // Rings of the lower half surround the lower cap's centre and the rest the upper one's.
        // The band of triangles between the two groups therefore forms the capsule's straight
        // side, with no extra vertices.
        glm::vec3 origin = up < 0.0f || (up == 0.0f && r * 2 < kRings) ? low : high;
        for (int s = 0; s < kSegments; ++s) {
            float angle = 2.0f * 3.14159265f * static_cast<float>(s) / kSegments;
            glm::vec3 local = axis * up + (side * std::cos(angle) + other * std::sin(angle)) * around;
            vertices.push_back(origin + rotation * (local * radius));
        }
    }
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            int a = base + r * kSegments + s;
            // The modulo closes the ring: segment 11 joins back to segment 0.
            int b = base + r * kSegments + (s + 1) % kSegments;
            int c = a + kSegments;
            int d = b + kSegments;
            for (int k : {a, c, b, b, c, d}) indices.push_back(k);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Collider

Collider::Collider(ColliderType type) : type_(type) {}

// impl_ is left out and stays null, so a copy is outside the physics world until it is enabled
// itself.
Collider::Collider(const Collider& other)
    : Component(other),
      type_(other.type_),
      isTrigger_(other.isTrigger_),
      center_(other.center_),
      material_(other.material_),
      hasMaterial_(other.hasMaterial_) {}

Collider::~Collider() {
    if (impl_) impl_->world->RemoveCollider(*this, false);
    ForgetNonFinite(this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (impl_) impl_->world->ColliderChanged(*this, true);
}

void Collider::SetCenter(glm::vec3 center) {
    if (!IsFinite(center)) {
        WarnNonFinite(this, "Collider", "center");
        return;
    }
    if (center == center_) return;
    center_ = center;
    ShapeChanged();
}

void Collider::SetMaterial(const PhysicMaterial& material) {
    if (!IsFinite(glm::vec3(material.dynamicFriction, material.staticFriction, material.bounciness))) {
        WarnNonFinite(this, "Collider", "material");
        return;
    }
    material_ = material;
    hasMaterial_ = true;
}

void Collider::ShapeChanged() {
    if (impl_) impl_->world->ColliderChanged(*this, false);
}

RigidBody* Collider::AttachedRigidbody() const {
    // In the world the body recorded there is the answer; outside it, the search climbs from the
    // collider's own node, so the nearest body wins.
    if (impl_) return impl_->attached;
    for (Node* node = GetNode(); node; node = node->Parent()) {
        if (auto* body = node->GetComponent<RigidBody>()) return body;
    }
    return nullptr;
}

ColliderShape Collider::WorldShape() const {
    // The node is used without a null check, so the collider must already sit on one.
    const Node& node = *GetNode();
    return ShapeAt(node.Position(), node.Rotation(), glm::abs(node.LossyScale()));
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    ColliderShape shape = WorldShape();
    float length = std::min(maxDistance, Physics::kMaxCastDistance);
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones. A zero direction gives no line to cast along.
    if (!(length > 0.0f) || glm::dot(ray.direction, ray.direction) == 0.0f) return false;
    if (shape.ClosestPoint(ray.origin) == ray.origin) return false;
    ShapeStorage storage;
    btConvexShape* convex = PhysicsWorld::BuildShape(shape, storage);
    btCollisionObject object;
    object.setCollisionShape(convex);
    object.setWorldTransform(ToBt(shape.center, shape.rotation));
    btVector3 from = ToBt(ray.origin);
    btVector3 to = ToBt(ray.GetPoint(length));
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &object, convex,
                                    object.getWorldTransform(), result);
    // The shape was built inside the local storage, so its destructor is run by hand and nothing
    // is deleted.
    convex->~btConvexShape();
    if (!result.hasHit()) return false;
    hit.point = ToGlm(result.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(result.m_hitNormalWorld));
    // Bullet reports the hit as a fraction of the cast: 0.25 of a length of 40 gives 10.
    hit.distance = result.m_closestHitFraction * length;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

ColliderShape Collider::ShapeAt(glm::vec3 position, glm::quat rotation, glm::vec3 scale) const {
    ColliderShape shape;
    shape.type = type_;
    shape.rotation = rotation;
    // The offset is scaled first, then rotated, then moved. With no rotation, a centre of (0, 1,
    // 0) at scale 3 on a node at (0, 5, 0) lands at (0, 8, 0).
    shape.center = position + rotation * (center_ * scale);
    FillLocalShape(shape);
    switch (type_) {
        case ColliderType::Box:
            shape.halfExtents *= scale;
            break;
        case ColliderType::Sphere:
            shape.radius *= std::max({scale.x, scale.y, scale.z});
            break;
        case ColliderType::Capsule: {
            int d = std::clamp(shape.direction, 0, 2);
            // The two remainders pick the axes across the height, Z and X for direction 1. With
            // scale (2, 1, 3), radius 0.5 and height 2, the radius becomes 1.5 and the height is
            // raised from 2 to 3.
            shape.radius *= std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
            shape.height = std::max(shape.height * scale[d], shape.radius * 2.0f);
            break;
        }
    }
    PhysicsWorld::KeepInLimits(shape);
    return shape;
}

void Collider::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "isTrigger", isTrigger_);
    FieldReader::Read(fields, "center", center_);
    auto it = fields.find("material");
    if (it == fields.end() || !it->is_object()) return;
    hasMaterial_ = true;
    FieldReader::Read(*it, "dynamicFriction", material_.dynamicFriction);
    FieldReader::Read(*it, "staticFriction", material_.staticFriction);
    FieldReader::Read(*it, "bounciness", material_.bounciness);
    // The current mode is the starting value, and the number is clamped before the cast, so 7 is
    // taken as 3.
    int combine = static_cast<int>(material_.frictionCombine);
    if (FieldReader::Read(*it, "frictionCombine", combine)) {
        material_.frictionCombine = static_cast<PhysicMaterialCombine>(std::clamp(combine, 0, 3));
    }
    combine = static_cast<int>(material_.bounceCombine);
    if (FieldReader::Read(*it, "bounceCombine", combine)) {
        material_.bounceCombine = static_cast<PhysicMaterialCombine>(std::clamp(combine, 0, 3));
    }
}

void Collider::OnEnable() {
    if (auto world = PhysicsWorld::Current(true)) world->AddCollider(*this);
}

void Collider::OnDisable() {
    // Leaves through the world held in impl_, the one the collider joined, and does nothing if it
    // joined none.
    if (impl_) impl_->world->RemoveCollider(*this, true);
}

}  // namespace engine
