// The physics world's queries: ray and shape casts, and overlaps.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

/// Inserts a hit into a buffer kept sorted by distance, dropping the farthest when full.
void InsertHit(std::span<RaycastHit> out, int& count, const RaycastHit& hit) {
    int capacity = static_cast<int>(out.size());
    if (capacity == 0) return;
    if (count == capacity) {
        if (hit.distance >= out[count - 1].distance) return;
        --count;
    }
    int at = count;
    while (at > 0 && out[at - 1].distance > hit.distance) {
        out[at] = out[at - 1];
        --at;
    }
    out[at] = hit;
    ++count;
}

/// A cast's hits in the caller's buffer, nearest first: what ray and shape casts share.
struct HitBuffer {
    HitBuffer(std::span<RaycastHit> out, float length) : out(out), length(length) {}

    /// Records a hit; returns the fraction beyond which nothing matters any more (the farthest kept hit
    /// once the buffer is full, else closest).
    float Add(const btCollisionObject* object, const btVector3& normal, bool normalInWorldSpace,
              glm::vec3 point, float fraction, float closest) {
        RaycastHit hit;
        hit.collider = PhysicsWorld::ColliderOf(object);
        btVector3 world = normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
        hit.normal = ToGlm(world.normalized());
        hit.point = point;
        hit.distance = fraction * length;
        InsertHit(out, count, hit);
        return count > 0 && count == static_cast<int>(out.size()) ? out[count - 1].distance / length
                                                                  : closest;
    }

    std::span<RaycastHit> out;
    float length;
    int count = 0;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const QueryFilter& filter, std::span<RaycastHit> out, btVector3 from, btVector3 to)
        : filter(filter), hits(out, (to - from).length()), from(from), to(to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        m_collisionObject = result.m_collisionObject;
        m_closestHitFraction =
            hits.Add(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace,
                     ToGlm(from.lerp(to, result.m_hitFraction)), result.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }

    const QueryFilter& filter;
    HitBuffer hits;
    btVector3 from, to;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const QueryFilter& filter, std::span<RaycastHit> out, float length)
        : filter(filter), hits(out, length) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        m_closestHitFraction =
            hits.Add(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace,
                     ToGlm(result.m_hitPointLocal), result.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }

    const QueryFilter& filter;
    HitBuffer hits;
};

/// Distance between two convex shapes' surfaces (0 or less when they overlap).
bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb) {
    btGjkEpaSolver2::sResults results;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, results)) return true;
    return results.distance <= a.getMargin() + b.getMargin();
}

/// Squared distance from a point to a collider's placed shape (0 inside).
float Distance2(const Collider& collider, glm::vec3 point) {
    glm::vec3 d = PhysicsWorld::PlacedShape(collider).ClosestPoint(point) - point;
    return glm::dot(d, d);
}

/// Gathers the overlapping colliders in the world's order. Once the buffer is full it keeps the nearest
/// to the query's centre (distances measured only from then on, in the world's scratch buffer), unless
/// the first one found is all the caller wants.
template <typename Test>
struct OverlapCollector : btDbvt::ICollide {
    OverlapCollector(const QueryFilter& filter, std::span<Collider*> out, glm::vec3 center, bool firstOnly,
                     std::vector<float>& distances, Test test)
        : filter(filter),
          out(out),
          capacity(static_cast<int>(out.size())),
          center(center),
          firstOnly(firstOnly),
          distances(distances),
          test(test) {}
    void Process(const btDbvtNode* leaf) override {
        if (count == capacity) return Overflow(leaf);
        Collider* collider = Accepted(leaf);
        if (collider) out[count++] = collider;
    }
    /// The collider of a leaf that the filter and the test accept (null when not).
    Collider* Accepted(const btDbvtNode* leaf) {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        Collider* collider = filter.Accept(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return collider && test(*collider) ? collider : nullptr;
    }
    /// The buffer is full: an accepted collider takes the place of the farthest one held when it is nearer.
    [[gnu::noinline]] void Overflow(const btDbvtNode* leaf) {
        if (firstOnly) return;
        Collider* collider = Accepted(leaf);
        if (!collider) return;
        if (!overflowed) {
            overflowed = true;
            if (distances.size() < out.size()) distances.resize(out.size());
            for (int i = 0; i < count; ++i) distances[i] = Distance2(*out[i], center);
        }
        int farthest = 0;
        for (int i = 1; i < count; ++i) {
            if (distances[i] > distances[farthest]) farthest = i;
        }
        float distance = Distance2(*collider, center);
        if (distance < distances[farthest]) {
            out[farthest] = collider;
            distances[farthest] = distance;
        }
    }
    /// After an overflow, puts what was kept nearest first (ties in the world's order).
    void SortKept() {
        if (!overflowed) return;
        for (int i = 1; i < count; ++i) {
            for (int j = i; j > 0 && distances[j] < distances[j - 1]; --j) {
                std::swap(distances[j], distances[j - 1]);
                std::swap(out[j], out[j - 1]);
            }
        }
    }
    const QueryFilter& filter;
    std::span<Collider*> out;
    int capacity;
    glm::vec3 center;
    bool firstOnly;
    std::vector<float>& distances;
    Test test;
    int count = 0;
    bool overflowed = false;
};

}  // namespace

Collider* QueryFilter::Accept(const btCollisionObject* object) const {
    Collider* collider = PhysicsWorld::ColliderOf(object);
    if (!collider) return nullptr;
    if (!((layerMask >> collider->GetNode()->Layer()) & 1u)) return nullptr;
    if (!hitTriggers && collider->IsTrigger()) return nullptr;
    return collider;
}

int PhysicsWorld::RayCast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter,
                          std::span<RaycastHit> results) {
    SyncIfStale();
    RayCallback callback(filter, results, ToBt(from), ToBt(to));
    world.rayTest(callback.from, callback.to, callback);
    return callback.hits.count;
}

int PhysicsWorld::ShapeCast(const btConvexShape& shape, glm::quat rotation, glm::vec3 from, glm::vec3 to,
                            const QueryFilter& filter, std::span<RaycastHit> results) {
    SyncIfStale();
    SweepCallback callback(filter, results, glm::length(to - from));
    world.convexSweepTest(&shape, ToBt(from, rotation), ToBt(to, rotation), callback);
    return callback.hits.count;
}

int PhysicsWorld::Overlap(const btConvexShape& shape, glm::vec3 position, glm::quat rotation,
                          const QueryFilter& filter, std::span<Collider*> results, bool firstOnly) {
    SyncIfStale();
    if (results.empty()) return 0;
    btTransform transform = ToBt(position, rotation);
    btVector3 min, max;
    shape.getAabb(transform, min, max);
    btDbvtVolume volume = btDbvtVolume::FromMM(min, max);
    auto run = [&](auto& collector) {
        for (btDbvt& set : broadphase.m_sets) {
            if (set.m_root && !(firstOnly && collector.count > 0)) {
                set.collideTVNoStackAlloc(set.m_root, volume, dbvtStack_, collector);
            }
        }
        collector.SortKept();
        return collector.count;
    };
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float radius = static_cast<const btSphereShape&>(shape).getRadius();
        auto test = [position, radius](const Collider& collider) {
            return Distance2(collider, position) <= radius * radius;
        };
        OverlapCollector<decltype(test)> collector(filter, results, position, firstOnly, overlapDistances_,
                                                   test);
        return run(collector);
    }
    auto test = [&](const Collider& collider) {
        return ConvexOverlap(shape, transform, *collider.impl_->shape, ShapeTransform(collider));
    };
    OverlapCollector<decltype(test)> collector(filter, results, position, firstOnly, overlapDistances_, test);
    return run(collector);
}

}  // namespace engine
