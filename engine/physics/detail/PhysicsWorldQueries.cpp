// The physics world's queries: ray and shape casts, and overlaps.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <glm/geometric.hpp>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Finite.h"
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
        // Shapes and starts near the float's end can give a hit at infinity or NaN: it is no hit.
        if (!IsFinite(hit.point) || !IsFinite(hit.normal) || !IsFinite(hit.distance)) return closest;
        InsertHit(out, count, hit);
        return count > 0 && count == static_cast<int>(out.size()) ? out[count - 1].distance / length
                                                                  : closest;
    }

    std::span<RaycastHit> out;
    float length;
    int count = 0;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(std::span<RaycastHit> out, btVector3 from, btVector3 to)
        : hits(out, (to - from).length()), from(from), to(to) {}

    /// The query's filter ran before the narrow phase.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        m_collisionObject = result.m_collisionObject;
        m_closestHitFraction =
            hits.Add(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace,
                     ToGlm(from.lerp(to, result.m_hitFraction)), result.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }

    HitBuffer hits;
    btVector3 from, to;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(std::span<RaycastHit> out, float length) : hits(out, length) {}

    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        m_closestHitFraction =
            hits.Add(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace,
                     ToGlm(result.m_hitPointLocal), result.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }

    HitBuffer hits;
};

/// Walks the broadphase trees along a cast from `from` over `length` (a ray, or a shape whose box about
/// its origin is boxMin..boxMax), nearer subtrees first, and visits each leaf whose box the cast reaches
/// before `reach()` (in the callback's fraction of the cast), testing every node at the moment it is
/// taken off the stack. Bullet's own walk keeps the whole length to the end, so a cast across a field of
/// colliders ran the narrow phase on everything along it, also far beyond the nearest hit.
/// Whether a cast from the origin, with the given per-axis inverse direction, meets the box
/// (low - lowShift, high - highShift) within [0, limit]: the slab test, four lanes at a time where the
/// processor has them (it runs for every node a cast walks).
inline bool SlabHit(const btVector3& low, const btVector3& high, const btVector3& lowShift,
                    const btVector3& highShift, const btVector3& inverse, btScalar limit) {
#if defined(__SSE2__)
    const __m128 inv = _mm_loadu_ps(&inverse[0]);
    const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&low[0]), _mm_loadu_ps(&lowShift[0])), inv);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&high[0]), _mm_loadu_ps(&highShift[0])), inv);
    const __m128 near = _mm_min_ps(t0, t1);
    const __m128 far = _mm_max_ps(t0, t1);
    // Lanes x, y and z only (w holds nothing of the boxes).
    __m128 enter =
        _mm_max_ss(_mm_max_ss(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(1, 1, 1, 1))),
                   _mm_max_ss(_mm_shuffle_ps(near, near, _MM_SHUFFLE(2, 2, 2, 2)), _mm_setzero_ps()));
    __m128 leave =
        _mm_min_ss(_mm_min_ss(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(1, 1, 1, 1))),
                   _mm_min_ss(_mm_shuffle_ps(far, far, _MM_SHUFFLE(2, 2, 2, 2)), _mm_set_ss(limit)));
    return _mm_comile_ss(enter, leave);
#else
    const btVector3 t0 = (low - lowShift) * inverse;
    const btVector3 t1 = (high - highShift) * inverse;
    btVector3 near = t0, far = t0;
    near.setMin(t1);
    far.setMax(t1);
    const btScalar enter = btMax(btMax(near.x(), near.y()), btMax(near.z(), btScalar(0)));
    const btScalar leave = btMin(btMin(far.x(), far.y()), btMin(far.z(), limit));
    return enter <= leave;
#endif
}

template <typename Reach, typename Visit>
void WalkCast(std::span<const btDbvtNode* const> roots, btNodeStack& stack, const btVector3& from,
              const btVector3& to, const btVector3& boxMin, const btVector3& boxMax, Reach reach,
              Visit visit) {
    btVector3 direction = to - from;
    const btScalar length = direction.length();
    if (!(length > 0)) return;
    direction /= length;
    btVector3 inverse;
    for (int i = 0; i < 3; ++i)
        inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
    // A node's box grown by the cast's box, relative to the start: (min - boxMax - from, max - boxMin -
    // from).
    const btVector3 lowShift = from + boxMax;
    const btVector3 highShift = from + boxMin;
    // Children are ordered along the axis the cast runs most along.
    const int axis = direction.absolute().maxAxis();
    const bool forward = direction[axis] > 0;
    if (stack.size() < 64) stack.resize(64);
    for (const btDbvtNode* root : roots) {
        if (!root) continue;
        int depth = 0;
        stack[depth++] = root;
        while (depth > 0) {
            const btDbvtNode* node = stack[--depth];
            const btScalar limit = reach() * length;
            if (!(limit > 0)) return;
            if (!SlabHit(node->volume.Mins(), node->volume.Maxs(), lowShift, highShift, inverse, limit))
                continue;
            if (node->isleaf()) {
                visit(static_cast<btCollisionObject*>(
                    static_cast<btBroadphaseProxy*>(node->data)->m_clientObject));
                continue;
            }
            if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
            // The farther child goes first onto the stack, so the nearer one is walked first and its hits
            // cut the other short.
            const btDbvtNode* a = node->childs[0];
            const btDbvtNode* b = node->childs[1];
            const btScalar ca = a->volume.Mins()[axis] + a->volume.Maxs()[axis];
            const btScalar cb = b->volume.Mins()[axis] + b->volume.Maxs()[axis];
            if ((ca < cb) == forward) std::swap(a, b);
            stack[depth++] = a;
            stack[depth++] = b;
        }
    }
}

/// Visits every leaf under root whose box meets the volume, in the order Bullet's own tree walk takes
/// (the second child first), with the box test four lanes at a time where the processor has them.
template <typename Collector>
void WalkBox(const btDbvtNode* root, const btDbvtVolume& volume, btNodeStack& stack, Collector& collector) {
#if defined(__SSE2__)
    const __m128 low = _mm_loadu_ps(&volume.Mins()[0]);
    const __m128 high = _mm_loadu_ps(&volume.Maxs()[0]);
#endif
    if (stack.size() < 64) stack.resize(64);
    int depth = 0;
    stack[depth++] = root;
    while (depth > 0) {
        const btDbvtNode* node = stack[--depth];
#if defined(__SSE2__)
        // Apart on some axis x, y or z (lane w holds nothing of the boxes).
        const __m128 apart = _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(&node->volume.Mins()[0]), high),
                                       _mm_cmplt_ps(_mm_loadu_ps(&node->volume.Maxs()[0]), low));
        if (_mm_movemask_ps(apart) & 7) continue;
#else
        if (!Intersect(node->volume, volume)) continue;
#endif
        if (node->isleaf()) {
            collector.Process(node);
            continue;
        }
        if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
        stack[depth++] = node->childs[0];
        stack[depth++] = node->childs[1];
    }
}

/// A ray against a sphere or a capsule (the shapes Bullet holds exactly: a core point or segment and a
/// radius of margin) in closed form, with what Bullet's convex cast answers for them: the entry through
/// a surface facing the ray within [0, 1] of it, nothing from inside. False for any other shape, which
/// goes to Bullet's convex cast.
bool RayRound(const btConvexShape& shape, const btTransform& transform, const btVector3& from,
              const btVector3& to, btCollisionWorld::RayResultCallback& callback,
              const btCollisionObject* object) {
    btScalar radius;
    btScalar half = 0;
    int axis = 1;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            radius = static_cast<const btSphereShape&>(shape).getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            radius = capsule.getRadius();
            half = capsule.getHalfHeight();
            axis = capsule.getUpAxis();
            break;
        }
        default:
            return false;
    }
    // In the shape's frame: the core runs from -half to +half along axis.
    const btVector3 p = transform.invXform(from);
    const btVector3 d = transform.getBasis().transpose() * (to - from);
    const btScalar r2 = radius * radius;
    auto core = [&](btScalar along) {
        btVector3 c(0, 0, 0);
        c[axis] = along;
        return c;
    };
    // From inside (or on the surface) nothing is hit.
    const btScalar nearest = std::clamp(p[axis], -half, half);
    if ((p - core(nearest)).length2() <= r2) return true;
    btScalar best = BT_LARGE_FLOAT;
    btVector3 normal(0, 0, 0);
    // The first entry into a sphere of the core, as a fraction of the ray.
    auto sphere = [&](btScalar along) {
        const btVector3 m = p - core(along);
        const btScalar a = d.length2();
        const btScalar b = m.dot(d);
        const btScalar c = m.length2() - r2;
        const btScalar disc = b * b - a * c;
        if (b >= 0 || disc < 0) return;
        const btScalar t = (-b - btSqrt(disc)) / a;
        if (t < best) {
            best = t;
            normal = m + d * t;
        }
    };
    sphere(half);
    if (half > 0) {
        sphere(-half);
        // The side between the caps: the ray and the start taken across the axis.
        btVector3 pp = p, dp = d;
        pp[axis] = 0;
        dp[axis] = 0;
        const btScalar a = dp.length2();
        const btScalar b = pp.dot(dp);
        const btScalar c = pp.length2() - r2;
        const btScalar disc = b * b - a * c;
        if (c > 0 && b < 0 && a > 0 && disc >= 0) {
            const btScalar t = (-b - btSqrt(disc)) / a;
            const btScalar along = p[axis] + d[axis] * t;
            if (t < best && along >= -half && along <= half) {
                best = t;
                normal = pp + dp * t;
            }
        }
    }
    if (!(best <= 1) || !(best < callback.m_closestHitFraction)) return true;
    btCollisionWorld::LocalRayResult result(object, nullptr, (transform.getBasis() * normal).normalized(),
                                            std::max(best, btScalar(0)));
    callback.addSingleResult(result, true);
    return true;
}

/// A ray against a box in closed form (the slab test in the box's frame): the entry through the face the
/// ray crosses last on its way in, within [0, 1] of it, nothing from inside or from the surface, as
/// Bullet's convex cast answers for a box. The convex cast stops up to a centimetre short of the face and
/// now and then reports a ray that grazes an edge as a hit beside the box; this is the box itself. False
/// for any other shape.
bool RayBox(const btConvexShape& shape, const btTransform& transform, const btVector3& from,
            const btVector3& to, btCollisionWorld::RayResultCallback& callback,
            const btCollisionObject* object) {
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    const btVector3 p = transform.invXform(from);
    const btVector3 d = transform.getBasis().transpose() * (to - from);
    btScalar enter = -BT_LARGE_FLOAT;
    btScalar leave = BT_LARGE_FLOAT;
    int face = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == btScalar(0)) {
            if (p[i] < -half[i] || p[i] > half[i]) return true;
            continue;
        }
        const btScalar inverse = btScalar(1) / d[i];
        btScalar t0 = (-half[i] - p[i]) * inverse;
        btScalar t1 = (half[i] - p[i]) * inverse;
        btScalar facing = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            facing = 1;
        }
        if (t0 > enter) {
            enter = t0;
            face = i;
            side = facing;
        }
        leave = std::min(leave, t1);
    }
    // Inside or on the surface (entered at or before the start), past the ray's end, or missed.
    if (face < 0 || !(enter > 0) || !(enter <= leave) || !(enter <= 1)) return true;
    if (!(enter < callback.m_closestHitFraction)) return true;
    btVector3 normal(0, 0, 0);
    normal[face] = side;
    btCollisionWorld::LocalRayResult result(object, nullptr, transform.getBasis() * normal, enter);
    callback.addSingleResult(result, true);
    return true;
}

/// Where a ray p + t d (t in [0, 1]) enters the box |x_i| <= extent_i, or BT_LARGE_FLOAT when it misses it.
btScalar SlabEntry(const btVector3& p, const btVector3& d, const btVector3& extent) {
    btScalar enter = -BT_LARGE_FLOAT;
    btScalar leave = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == btScalar(0)) {
            if (p[i] < -extent[i] || p[i] > extent[i]) return BT_LARGE_FLOAT;
            continue;
        }
        const btScalar inverse = btScalar(1) / d[i];
        btScalar t0 = (-extent[i] - p[i]) * inverse;
        btScalar t1 = (extent[i] - p[i]) * inverse;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave && leave >= 0 ? enter : BT_LARGE_FLOAT;
}

/// Where the ray enters a sphere (or BT_LARGE_FLOAT).
btScalar SphereEntry(const btVector3& p, const btVector3& d, const btVector3& center, btScalar radius) {
    const btVector3 m = p - center;
    const btScalar a = d.length2();
    const btScalar b = m.dot(d);
    const btScalar disc = b * b - a * (m.length2() - radius * radius);
    if (!(a > 0) || disc < 0) return BT_LARGE_FLOAT;
    return (-b - btSqrt(disc)) / a;
}

/// Where the ray enters the side of a cylinder along an axis through center, `half` either way of it.
btScalar CylinderEntry(const btVector3& p, const btVector3& d, int axis, const btVector3& center,
                       btScalar half, btScalar radius) {
    btVector3 m = p - center;
    btVector3 across = d;
    m[axis] = 0;
    across[axis] = 0;
    const btScalar a = across.length2();
    const btScalar b = m.dot(across);
    const btScalar disc = b * b - a * (m.length2() - radius * radius);
    if (!(a > 0) || disc < 0) return BT_LARGE_FLOAT;
    const btScalar t = (-b - btSqrt(disc)) / a;
    const btScalar along = p[axis] + d[axis] * t - center[axis];
    return along >= -half && along <= half ? t : BT_LARGE_FLOAT;
}

/// A sphere swept against a box in closed form. Bullet's convex cast sees the box as its inner box
/// rounded by the margin, so the sphere's centre meets the inner box grown by the sphere's radius and
/// the margin: three boxes each grown along one axis, a cylinder on each edge and a sphere on each corner,
/// the first entry into any of them being the first into their union. A sphere that starts touching or
/// in the box hits at the start unless it moves away or along the surface, and the hit point is on the box's
/// surface, as Bullet's cast answers (which stops within a millimetre or so of the exact place, a little more
/// on long casts past an edge). False for any other pair of shapes.
bool SweepSphereBox(const btConvexShape& cast, const btTransform& start, const btTransform& end,
                    const btConvexShape& shape, const btTransform& transform, SweepCallback& callback,
                    const btCollisionObject* object) {
    if (cast.getShapeType() != SPHERE_SHAPE_PROXYTYPE || shape.getShapeType() != BOX_SHAPE_PROXYTYPE)
        return false;
    const btScalar margin = shape.getMargin();
    const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    const btVector3 core = half - btVector3(margin, margin, margin);
    const btScalar reach = static_cast<const btSphereShape&>(cast).getRadius() + margin;
    const btVector3 p = transform.invXform(start.getOrigin());
    const btVector3 d = transform.getBasis().transpose() * (end.getOrigin() - start.getOrigin());
    auto clampToCore = [&](btVector3 v) {
        v.setMax(-core);
        v.setMin(core);
        return v;
    };
    btScalar fraction;
    btVector3 onCore;
    btVector3 normal;
    const btVector3 nearest = clampToCore(p);
    if ((p - nearest).length2() <= reach * reach) {
        onCore = nearest;
        normal = p - nearest;
        if (normal.length2() > btScalar(1e-12)) {
            normal.normalize();
        } else {
            // The centre inside the inner box: out through the nearest face.
            int face = 0;
            for (int i = 1; i < 3; ++i) {
                if (core[i] - btFabs(p[i]) < core[face] - btFabs(p[face])) face = i;
            }
            normal.setValue(0, 0, 0);
            normal[face] = p[face] >= 0 ? 1 : -1;
            onCore[face] = normal[face] * core[face];
        }
        if (d.dot(normal) >= 0) return true;  // moving away or along the surface: no hit
        fraction = 0;
    } else {
        fraction = BT_LARGE_FLOAT;
        for (int i = 0; i < 3; ++i) {
            btVector3 grown = core;
            grown[i] += reach;
            fraction = std::min(fraction, SlabEntry(p, d, grown));
        }
        for (int axis = 0; axis < 3; ++axis) {
            const int b = (axis + 1) % 3;
            const int c = (axis + 2) % 3;
            for (int sb = -1; sb <= 1; sb += 2) {
                for (int sc = -1; sc <= 1; sc += 2) {
                    btVector3 edge(0, 0, 0);
                    edge[b] = btScalar(sb) * core[b];
                    edge[c] = btScalar(sc) * core[c];
                    fraction = std::min(fraction, CylinderEntry(p, d, axis, edge, core[axis], reach));
                }
            }
        }
        for (int k = 0; k < 8; ++k) {
            const btVector3 corner((k & 1 ? 1 : -1) * core[0], (k & 2 ? 1 : -1) * core[1],
                                   (k & 4 ? 1 : -1) * core[2]);
            fraction = std::min(fraction, SphereEntry(p, d, corner, reach));
        }
        if (!(fraction >= 0 && fraction <= 1)) return true;
        const btVector3 centre = p + d * fraction;
        onCore = clampToCore(centre);
        normal = centre - onCore;
        if (!(normal.length2() > 0)) return true;
        normal.normalize();
    }
    if (!(fraction < callback.m_closestHitFraction)) return true;
    btCollisionWorld::LocalConvexResult result(object, nullptr, transform.getBasis() * normal,
                                               transform(onCore + normal * margin), fraction);
    callback.addSingleResult(result, true);
    return true;
}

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
        return collider && test(*collider, leaf->volume) ? collider : nullptr;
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

/// Looks for a collider that is not static among the leaves of a box walk.
struct MovingFinder {
    void Process(const btDbvtNode* leaf) {
        if (found) return;
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        Collider* collider = filter.Accept(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!collider || !collider->AttachedRigidbody()) return;
        const Node* node = collider->GetNode();
        if (ignore && (node == ignore || node->IsChildOf(*ignore))) return;
        found = true;
    }
    const QueryFilter& filter;
    const Node* ignore;
    bool found = false;
};

}  // namespace

Collider* QueryFilter::Accept(const btCollisionObject* object) const {
    Collider* collider = PhysicsWorld::ColliderOf(object);
    if (!collider) return nullptr;
    // The trigger flag first: it is on the collider, the layer on its node, and a query that skips
    // triggers mostly meets body parts.
    if (!hitTriggers && collider->IsTrigger()) return nullptr;
    if (!((layerMask >> collider->GetNode()->Layer()) & 1u)) return nullptr;
    return collider;
}

int PhysicsWorld::RayCast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter,
                          std::span<RaycastHit> results) {
    SyncIfStale();
    RayCallback callback(results, ToBt(from), ToBt(to));
    const btTransform start(btQuaternion::getIdentity(), callback.from);
    const btTransform end(btQuaternion::getIdentity(), callback.to);
    const btVector3 zero(0, 0, 0);
    const auto roots = QueryRoots(filter);
    WalkCast(
        roots, dbvtStack_, callback.from, callback.to, zero, zero,
        [&] { return callback.m_closestHitFraction; },
        [&](btCollisionObject* object) {
            Collider* collider = filter.Accept(object);
            if (!collider) return;
            const Collider::Impl& impl = *collider->impl_;
            const btTransform transform = ShapeTransform(*collider);
            if (!RayRound(*impl.shape, transform, callback.from, callback.to, callback, object) &&
                !RayBox(*impl.shape, transform, callback.from, callback.to, callback, object))
                btCollisionWorld::rayTestSingle(start, end, object, object->getCollisionShape(),
                                                object->getWorldTransform(), callback);
        });
    return callback.hits.count;
}

int PhysicsWorld::ShapeCast(const btConvexShape& shape, glm::quat rotation, glm::vec3 from, glm::vec3 to,
                            const QueryFilter& filter, std::span<RaycastHit> results) {
    SyncIfStale();
    SweepCallback callback(results, glm::length(to - from));
    const btTransform start = ToBt(from, rotation);
    const btTransform end = ToBt(to, rotation);
    btVector3 boxMin, boxMax;
    shape.getAabb(btTransform(start.getBasis()), boxMin, boxMax);
    const auto roots = QueryRoots(filter);
    WalkCast(
        roots, dbvtStack_, start.getOrigin(), end.getOrigin(), boxMin, boxMax,
        [&] { return callback.m_closestHitFraction; },
        [&](btCollisionObject* object) {
            Collider* collider = filter.Accept(object);
            if (!collider) return;
            if (SweepSphereBox(shape, start, end, *collider->impl_->shape, ShapeTransform(*collider),
                               callback, object))
                return;
            btCollisionWorld::objectQuerySingle(&shape, start, end, object, object->getCollisionShape(),
                                                object->getWorldTransform(), callback, 0);
        });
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
    const auto roots = QueryRoots(filter);
    auto run = [&](auto& collector) {
        for (const btDbvtNode* root : roots) {
            if (root && !(firstOnly && collector.count > 0)) WalkBox(root, volume, dbvtStack_, collector);
        }
        collector.SortKept();
        return collector.count;
    };
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float radius = static_cast<const btSphereShape&>(shape).getRadius();
        const btVector3 center = ToBt(position);
        const btScalar r2 = radius * radius;
        auto test = [position, center, r2](const Collider& collider, const btDbvtVolume& box) {
            // The leaf's box holds the shape: a box out of reach has a shape out of reach, and a box
            // wholly within the sphere a shape within it. The shape's own distance settles the rest.
            const btVector3 low = box.Mins() - center;
            const btVector3 high = box.Maxs() - center;
            btScalar nearest = 0;
            btScalar farthest = 0;
            for (int i = 0; i < 3; ++i) {
                const btScalar gap = low[i] > 0 ? low[i] : (high[i] < 0 ? -high[i] : btScalar(0));
                nearest += gap * gap;
                farthest += std::max(low[i] * low[i], high[i] * high[i]);
            }
            if (nearest > r2) return false;
            if (farthest <= r2) return true;
            return Distance2(collider, position) <= r2;
        };
        OverlapCollector<decltype(test)> collector(filter, results, position, firstOnly, overlapDistances_,
                                                   test);
        return run(collector);
    }
    auto test = [&](const Collider& collider, const btDbvtVolume&) {
        return ConvexOverlap(shape, transform, *collider.impl_->shape, ShapeTransform(collider));
    };
    OverlapCollector<decltype(test)> collector(filter, results, position, firstOnly, overlapDistances_, test);
    return run(collector);
}

namespace {

/// Hands the query-only bodies whose boxes meet a listening collider's to CollideQueryOnly.
template <typename Visit>
struct QueryPairFinder {
    void Process(const btDbvtNode* leaf) {
        visit(static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject));
    }
    Visit& visit;
};

}  // namespace

void PhysicsWorld::CollideQueryOnly() {
    if (!queryTree.m_root && queryPairs_.empty()) return;
    RefitQueryTree();
    // The one leaf a step re-inserts where it now fits best, as Bullet's broadphase does for its trees:
    // the tree keeps its shape as characters walk apart.
    queryTree.optimizeIncremental(1);
    for (QueryPair& pair : queryPairs_) pair.seen = false;
    if (queryTree.m_root) {
        for (Collider* collider : listeners_) {
            btCollisionObject* listener = collider->impl_->object;
            if (!listener || !listener->getBroadphaseHandle()) continue;
            const btBroadphaseProxy& proxy = *listener->getBroadphaseHandle();
            const btDbvtVolume volume = btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax);
            auto visit = [&](btCollisionObject* part) {
                Collider* a = ColliderOf(listener);
                Collider* b = ColliderOf(part);
                if (!a || !b || !PairAllowed(*a, *b)) return;
                auto at = std::lower_bound(
                    queryPairs_.begin(), queryPairs_.end(), std::pair(listener, part),
                    [](const QueryPair& p, std::pair<btCollisionObject*, btCollisionObject*> k) {
                        return std::pair(p.listener, p.part) < k;
                    });
                if (at == queryPairs_.end() || at->listener != listener || at->part != part)
                    at = queryPairs_.insert(at, QueryPair{listener, part, nullptr, false});
                QueryPair& pair = *at;
                pair.seen = true;
                // What Bullet's dispatcher does for the pairs of its own broadphase.
                if (!dispatcher.needsCollision(listener, part)) return;
                btCollisionObjectWrapper wrapA(nullptr, listener->getCollisionShape(), listener,
                                               listener->getWorldTransform(), -1, -1);
                btCollisionObjectWrapper wrapB(nullptr, part->getCollisionShape(), part,
                                               part->getWorldTransform(), -1, -1);
                if (!pair.algorithm)
                    pair.algorithm =
                        dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
                if (!pair.algorithm) return;
                btManifoldResult result(&wrapA, &wrapB);
                pair.algorithm->processCollision(&wrapA, &wrapB, world.getDispatchInfo(), &result);
            };
            QueryPairFinder<decltype(visit)> finder{visit};
            WalkBox(queryTree.m_root, volume, dbvtStack_, finder);
        }
    }
    // Pairs whose boxes parted end, as Bullet's do.
    std::erase_if(queryPairs_, [&](const QueryPair& pair) {
        if (pair.seen) return false;
        if (pair.algorithm) {
            pair.algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.algorithm);
        }
        return true;
    });
}

bool PhysicsWorld::AnyMovingIn(glm::vec3 min, glm::vec3 max, const QueryFilter& filter, const Node* ignore) {
    SyncIfStale();
    if (!IsFinite(min) || !IsFinite(max)) return true;
    const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(glm::min(min, max)), ToBt(glm::max(min, max)));
    MovingFinder finder{filter, ignore};
    for (const btDbvtNode* root : QueryRoots(filter)) {
        if (root && !finder.found) WalkBox(root, volume, dbvtStack_, finder);
    }
    return finder.found;
}

}  // namespace engine
