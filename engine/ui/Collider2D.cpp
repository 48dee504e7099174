/*
 * Finds overlaps between enabled 2D colliders and reports when they begin and end. Colliders add
 * themselves to a shared list on enable, and the first one makes sure the contact pass hangs on
 * the frame loop. Each step turns every collider into a world shape, tests the pairs, compares the
 * result with the pairs of the step before and tells the trigger handlers on both nodes about the
 * differences. Disabling a collider ends its contacts at once, without waiting for a step.
 * Handlers may change the colliders while they run, so pairs are stored as object ids and resolved
 * again before use.
 */
#include "engine/ui/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/LoopService.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

struct Pair {
    ObjectId a, b;
    friend bool operator==(const Pair&, const Pair&) = default;
};

// The collider list holds plain pointers and relies on OnDisable to remove them, while the pairs
// hold ids that can outlive a collider. The two scratch lists only save allocations between steps.
struct World {
    std::vector<Collider2D*> colliders;  // enabled, in enabling order
    std::vector<Pair> touching;          // pairs that overlapped at the last step
    std::vector<Pair> now;               // scratch
    std::vector<Shape2D> shapes;         // scratch
};

World& W() {
    static World world;
    return world;
}

/// The contact pass hook of one frame loop.
struct ContactService {
    explicit ContactService(FrameLoop& loop) {
        loop.AddPhysicsHook([](float) { Physics2D::Step(); });
    }
    void Update() {}
};

/// Calls enter or exit on the trigger handlers of the collider's node.
void Tell(Collider2D& self, Collider2D& other, bool enter) {
    Node* node = self.GetNode();
    if (!node) return;
    for (int i = 0; i < node->ComponentCount(); ++i) {
        Component* c = node->ComponentAtIndex(i);
        auto* handler = dynamic_cast<ITrigger2DHandler*>(c);
        if (!handler || !c->IsActiveAndEnabled()) continue;
        FrameLoop::Guard(*c, enter ? "OnTriggerEnter2D" : "OnTriggerExit2D", [&] {
            if (enter) {
                handler->OnTriggerEnter2D(other);
            } else {
                handler->OnTriggerExit2D(other);
            }
        });
    }
}

// Counts the edges crossed by a ray from p towards +x; an odd count means inside. For the square
// from (0,0) to (2,2) and p = (1,1) only the right edge counts. The unequal y tests skip
// horizontal edges, which also keeps the division away from zero.
bool PointInPolygon(glm::vec2 p, const std::vector<glm::vec2>& points) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const glm::vec2 a = points[i], b = points[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Projects p on the segment and clamps to its ends. The value named length is the squared length:
// for a = (0,0), b = (2,0), p = (5,4), t is 10 / 4, clamped to 1, and the distance to (2,0) is 5.
// A segment of no length is treated as the point a.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float length = glm::dot(ab, ab);
    const float t = length > 0.0f ? std::clamp(glm::dot(p - a, ab) / length, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

/// True when an axis separates the projections of the two polygons.
bool Separated(const std::vector<glm::vec2>& a, const std::vector<glm::vec2>& b, glm::vec2 axis) {
    // The ranges start inside out, so the first point sets both ends.
    float minA = std::numeric_limits<float>::max(), maxA = std::numeric_limits<float>::lowest();
    float minB = minA, maxB = maxA;
    for (glm::vec2 p : a) {
        float d = glm::dot(p, axis);
        minA = std::min(minA, d);
        maxA = std::max(maxA, d);
    }
    for (glm::vec2 p : b) {
        float d = glm::dot(p, axis);
        minB = std::min(minB, d);
        maxB = std::max(maxB, d);
    }
    // Strict comparisons let ranges that just touch count as overlapping. The axis need not have
    // unit length, since it stretches both ranges alike.
    return maxA < minB || maxB < minA;
}

// Separating axis test: two convex polygons are apart exactly when the normal of some edge of
// either one separates them. It does not hold for concave outlines, where a gap may have no such
// axis.
bool PolygonsOverlap(const std::vector<glm::vec2>& a, const std::vector<glm::vec2>& b) {
    for (const auto* poly : {&a, &b}) {
        for (size_t i = 0; i < poly->size(); ++i) {
            glm::vec2 edge = (*poly)[(i + 1) % poly->size()] - (*poly)[i];
            if (Separated(a, b, glm::vec2(-edge.y, edge.x))) return false;
        }
    }
    return true;
}

bool CirclePolygonOverlap(const Shape2D& circle, const std::vector<glm::vec2>& points) {
    // Needed for a circle well inside the polygon: with radius 1 in the middle of a box 10 wide,
    // every edge is 5 away and the edge test alone would miss it.
    if (PointInPolygon(circle.center, points)) return true;
    for (size_t i = 0; i < points.size(); ++i) {
        if (DistanceToSegment(circle.center, points[i], points[(i + 1) % points.size()]) <= circle.radius)
            return true;
    }
    return false;
}

}  // namespace

bool Shape2D::Overlap(const Shape2D& a, const Shape2D& b) {
    if (a.circle && b.circle) {
        glm::vec2 d = a.center - b.center;
        float r = a.radius + b.radius;
        // Squares on both sides save a root: radii 1 and 2 with centers 3 apart give 9 <= 9, a
        // touch that counts.
        return glm::dot(d, d) <= r * r;
    }
    // Fewer than three points enclose no area, so such a polygon overlaps nothing.
    if (!a.circle && a.points.size() < 3) return false;
    if (!b.circle && b.points.size() < 3) return false;
    if (a.circle) return CirclePolygonOverlap(a, b.points);
    if (b.circle) return CirclePolygonOverlap(b, a.points);
    return PolygonsOverlap(a.points, b.points);
}

void Collider2D::OnEnable() {
    LoopService<ContactService>::Current(true);
    W().colliders.push_back(this);
}

void Collider2D::OnDisable() {
    std::erase(W().colliders, this);
    // The other side hears the end of a contact with a collider that goes away.
    World& w = W();
    const ObjectId self = Identity();
    std::vector<Pair> ended;
    // The pairs leave the shared list before any handler is called, so a handler that disables
    // further colliders does not find them again and send a second exit.
    std::erase_if(w.touching, [&](const Pair& p) {
        if (p.a != self && p.b != self) return false;
        ended.push_back(p);
        return true;
    });
    for (const Pair& p : ended) {
        auto* other = static_cast<Collider2D*>(Object::Resolve(p.a == self ? p.b : p.a));
        if (other) {
            Tell(*other, *this, false);
            Tell(*this, *other, false);
        }
    }
}

glm::vec2 Collider2D::ToWorld(glm::vec2 local) const {
    // The offset is added before the transform, so it turns and scales with the node; w = 1
    // applies the node's position too.
    return glm::vec2(GetNode()->LocalToWorld() * glm::vec4(local + offset, 0.0f, 1.0f));
}

void Collider2D::LoadCollider(const nlohmann::json& fields) {
    FieldReader::Read(fields, "offset", offset);
    FieldReader::Read(fields, "isTrigger", isTrigger);
}

void CircleCollider2D::WorldShape(Shape2D& shape) const {
    shape.circle = true;
    // The shape is scratch that may have held a polygon of another collider in the last step.
    shape.points.clear();
    shape.center = ToWorld(glm::vec2(0.0f));
    const glm::vec3 scale = GetNode()->LossyScale();
    // A circle stays a circle under uneven scale: radius 0.5 with scale (2, -3) becomes 1.5.
    shape.radius = radius * std::max(std::abs(scale.x), std::abs(scale.y));
}

void CircleCollider2D::Load(const nlohmann::json& fields) {
    LoadCollider(fields);
    FieldReader::Read(fields, "radius", radius);
}

void BoxCollider2D::WorldShape(Shape2D& shape) const {
    shape.circle = false;
    const glm::vec2 h = size * 0.5f;
    // The corners run around the outline, as the edge loops need neighbors to follow each other.
    // Each is transformed on its own, so rotation and uneven scale are kept.
    shape.points.assign(
        {ToWorld({-h.x, -h.y}), ToWorld({h.x, -h.y}), ToWorld({h.x, h.y}), ToWorld({-h.x, h.y})});
}

void BoxCollider2D::Load(const nlohmann::json& fields) {
    LoadCollider(fields);
    FieldReader::Read(fields, "size", size);
}

void PolygonCollider2D::WorldShape(Shape2D& shape) const {
    shape.circle = false;
    shape.points.clear();
    for (glm::vec2 p : points) shape.points.push_back(ToWorld(p));
}

void PolygonCollider2D::Load(const nlohmann::json& fields) {
    LoadCollider(fields);
    auto it = fields.find("points");
    if (it == fields.end()) return;
    // Points are gathered aside, so one bad entry leaves the current polygon whole. An empty list
    // is accepted and makes the collider overlap nothing.
    std::vector<glm::vec2> read;
    bool ok = it->is_array();
    for (size_t i = 0; ok && i < it->size(); ++i) {
        auto p = FieldReader::ReadVector2((*it)[i], glm::vec2(0.0f));
        ok = p.has_value();
        if (ok) read.push_back(*p);
    }
    if (!ok) {
        Log::Warning("Field 'points' must be a list of [x, y]; it keeps its default");
        return;
    }
    points = std::move(read);
}

void Physics2D::Step() {
    World& w = W();
    const size_t n = w.colliders.size();
    w.shapes.resize(n);
    // Shapes are built once per collider, before the pair loop, and share its indices.
    for (size_t i = 0; i < n; ++i) w.colliders[i]->WorldShape(w.shapes[i]);
    w.now.clear();
    for (size_t i = 0; i < n; ++i) {
        // Starting after i visits each pair once: four colliders give six tests.
        for (size_t j = i + 1; j < n; ++j) {
            Collider2D* a = w.colliders[i];
            Collider2D* b = w.colliders[j];
            if (!a->isTrigger && !b->isTrigger) continue;
            if (a->GetNode() == b->GetNode()) continue;
            if (!Shape2D::Overlap(w.shapes[i], w.shapes[j])) continue;
            Pair p{a->Identity(), b->Identity()};
            // The lower index goes first, since Pair equality depends on order. Without this,
            // colliders enabled in another order would look like an ended contact and a new one.
            if (b->Identity().index < a->Identity().index) std::swap(p.a, p.b);
            w.now.push_back(p);
        }
    }
    // Work on copies: handlers may enable, disable or destroy colliders.
    const std::vector<Pair> before = w.touching;
    const std::vector<Pair> after = w.now;
    // Stored before any handler runs, so that OnDisable called from a handler works on this step's
    // pairs.
    w.touching = after;
    auto resolve = [](ObjectId id) { return static_cast<Collider2D*>(Object::Resolve(id)); };
    for (const Pair& p : before) {
        if (std::find(after.begin(), after.end(), p) != after.end()) continue;
        Collider2D* a = resolve(p.a);
        Collider2D* b = resolve(p.b);
        // A handler called earlier in this step may have destroyed either side; the pair is then
        // dropped without a call.
        if (!a || !b) continue;
        Tell(*a, *b, false);
        Tell(*b, *a, false);
    }
    for (const Pair& p : after) {
        if (std::find(before.begin(), before.end(), p) != before.end()) continue;
        Collider2D* a = resolve(p.a);
        Collider2D* b = resolve(p.b);
        if (!a || !b) continue;
        Tell(*a, *b, true);
        Tell(*b, *a, true);
    }
}

int Physics2D::ContactCount() {
    return static_cast<int>(W().touching.size());
}

}  // namespace engine
