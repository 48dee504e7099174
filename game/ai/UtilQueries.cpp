// The AI's physics queries: free rays and spheres, unobstructed directions, the closest cover and the
// closest hits. They share `Util::Colliders` and `Util::Hits`, so nothing is allocated per call.

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/actors/Actor.h"
#include "game/ai/Cover.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"

namespace game {

namespace {

engine::RaycastHit& HitAt(int index) {
    return Util::Hits[static_cast<size_t>(index)];
}

// A ray from origin to target over the solid colliders of the mask into `Util::Hits`; the distance and
// direction come back for the callers' filters. A broken or zero-length ray finds nothing.
int CastToward(glm::vec3 origin, glm::vec3 target, uint32_t mask) {
    const glm::vec3 delta = target - origin;
    const float distance = glm::length(delta);
    if (!(distance > 0.0f) || !engine::IsFinite(delta)) return 0;
    return engine::Physics::RaycastNonAlloc(origin, delta / distance, Util::Hits, distance, mask,
                                            engine::QueryTriggers::Ignore);
}

// The nearest hit of the last cast that is farther than minDistance and that keep accepts; -1 for none.
template <typename Keep>
int Closest(int count, float minDistance, Keep keep) {
    int best = -1;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = HitAt(i);
        if (!(hit.distance > minDistance) || !keep(hit)) continue;
        if (best < 0 || hit.distance < HitAt(best).distance) best = i;
    }
    return best;
}

const Actor* ActorOf(const engine::RaycastHit& hit) {
    const engine::Node* node = hit.GetNode();
    return node ? node->GetComponentInParent<Actor>() : nullptr;
}

}  // namespace

bool Util::InHiearchyOf(const engine::Node* target, const engine::Node* parent) {
    if (!parent) return false;
    // The root is among the ancestors, so walking up answers all three cases.
    for (const engine::Node* node = target; node; node = node->Parent())
        if (node == parent) return true;
    return false;
}

bool Util::IsFree(const engine::Node* target, glm::vec3 origin, glm::vec3 direction, float distance,
                  bool coverIsFree, bool actorIsFree) {
    if (!(distance > 0.0f) || !engine::IsFinite(origin) || !engine::IsFinite(direction)) return true;
    const Layers& layers = Layers::Get();
    const uint32_t mask = static_cast<uint32_t>(layers.CoverLayerMasks | layers.ObstacleLayerMasks);
    // A trigger only matters as a cover that frees the way; otherwise the ray leaves triggers out (and the
    // characters' body parts with them) rather than meeting and passing over each.
    const int count = engine::Physics::RaycastNonAlloc(
        origin, direction, Hits, distance, mask,
        coverIsFree ? engine::QueryTriggers::Collide : engine::QueryTriggers::Ignore);
    bool free = true;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = HitAt(i);
        const engine::Node* node = hit.GetNode();
        if (!node || !hit.collider) continue;
        if (hit.collider->IsTrigger()) {
            if (coverIsFree && Cover::Of(node)) return true;
            continue;
        }
        if (actorIsFree && node->GetComponentInParent<Actor>()) return true;
        if (!InHiearchyOf(node, target)) free = false;
    }
    return free;
}

bool Util::IsFreeActorMove(glm::vec3 origin, glm::vec3 direction, float distance, const Actor* actor) {
    if (!(distance > 0.0f) || !engine::IsFinite(origin) || !engine::IsFinite(direction)) return true;
    const engine::Node* self = actor ? actor->GetNode() : nullptr;
    const engine::CapsuleCollider* capsule = self ? self->GetComponent<engine::CapsuleCollider>() : nullptr;
    const float radius = capsule ? capsule->Radius() : 0.3f;
    const float height = capsule ? capsule->Height() : 2.0f;
    const int count = engine::Physics::SphereCastNonAlloc(
        origin + glm::vec3(0.0f, height * 0.5f, 0.0f), radius, direction, Hits, distance,
        static_cast<uint32_t>(Layers::Get().CharacterLayerMasks), engine::QueryTriggers::Ignore);
    for (int i = 0; i < count; ++i) {
        const engine::Node* node = HitAt(i).GetNode();
        if (!node || (self && InHiearchyOf(node, self))) continue;
        if (node->GetComponentInParent<Actor>()) return false;
    }
    return true;
}

bool Util::IsSphereFree(const Actor* actor, glm::vec3 origin, glm::vec3 direction, float distance) {
    // Without an actor there is no body to sweep, and a sweep from or along no number tests nothing:
    // neither way can be vouched for.
    if (!actor || !engine::IsFinite(origin) || !engine::IsFinite(direction)) return false;
    const engine::Node* self = actor->GetNode();
    const float radius = actor->BodyRadius();
    const Layers& layers = Layers::Get();
    const uint32_t mask = static_cast<uint32_t>(layers.CharacterLayerMasks | layers.SceneLayerMasks);
    const int count =
        engine::Physics::SphereCastNonAlloc(origin + glm::vec3(0.0f, radius, 0.0f), radius, direction, Hits,
                                            distance, mask, engine::QueryTriggers::Ignore);
    for (int i = 0; i < count; ++i)
        if (!InHiearchyOf(HitAt(i).GetNode(), self)) return false;
    return true;
}

bool Util::TryUnobstructedAngle(const Actor* actor, glm::vec3 origin, float& angle, float range,
                                float distance, int steps) {
    const float start = angle;
    if (IsSphereFree(actor, origin, HorizontalVector(start), distance)) return true;
    if (steps <= 0) return false;
    const float step = range / static_cast<float>(steps);
    for (int k = 1; k <= steps; ++k) {
        for (const float candidate :
             {start - static_cast<float>(k) * step, start + static_cast<float>(k) * step}) {
            if (IsSphereFree(actor, origin, HorizontalVector(candidate), distance)) {
                angle = candidate;
                return true;
            }
        }
    }
    return false;
}

float Util::RandomUnobstructedAngle(const engine::Node* target, glm::vec3 origin, float current, float range,
                                    float distance, int tries) {
    for (int i = 0; i < tries; ++i) {
        // The first half of the tries stay near the current heading; the rest look all around.
        const bool near = (tries - i) * 2 > tries;
        const float angle = near ? engine::Random::Range(current - range * 0.5f, current + range * 0.5f)
                                 : engine::Random::Range(0.0f, 360.0f);
        // A heading or range that is not a number draws no direction at all.
        if (std::isfinite(angle) && IsFree(target, origin, HorizontalVector(angle), distance, false, true))
            return angle;
    }
    return engine::Random::Range(0.0f, 360.0f);
}

float Util::RandomUnobstructedAngle(const engine::Node* target, glm::vec3 origin, float distance, int tries) {
    return RandomUnobstructedAngle(target, origin, 0.0f, 360.0f, distance, tries);
}

bool Util::GetClosestCover(glm::vec3 position, float radius, Cover*& cover, glm::vec3& point) {
    cover = nullptr;
    if (!engine::IsFinite(position)) return false;
    const int count = engine::Physics::OverlapSphereNonAlloc(
        position, radius, Colliders, static_cast<uint32_t>(Layers::Get().CoverLayerMasks),
        engine::QueryTriggers::Collide);
    float best = 0.0f;
    for (int i = 0; i < count; ++i) {
        const engine::Collider* collider = Colliders[static_cast<size_t>(i)];
        Cover* candidate = collider ? Cover::Of(collider->GetNode()) : nullptr;
        if (!candidate) continue;
        const glm::vec3 closest = candidate->ClosestPointTo(position, 0.3f, 0.3f);
        const float distance = glm::distance(position, closest);
        if (!cover || distance < best) {
            cover = candidate;
            point = closest;
            best = distance;
        }
    }
    return cover != nullptr;
}

// --- closest hits ---------------------------------------------------------------------------------------

glm::vec3 Util::GetClosestHit(glm::vec3 origin, glm::vec3 target, float minDistance,
                              const engine::Node* ignore, uint32_t layerMask) {
    engine::RaycastHit hit;
    return GetClosestRaycastHit(origin, target, minDistance, ignore, layerMask, hit) ? hit.point : target;
}

bool Util::GetClosestRaycastHit(glm::vec3 origin, glm::vec3 target, float minDistance,
                                const engine::Node* ignore, uint32_t layerMask, engine::RaycastHit& hit) {
    const int count = CastToward(origin, target, layerMask);
    const int best = Closest(count, minDistance, [ignore](const engine::RaycastHit& h) {
        return !ignore || !InHiearchyOf(h.GetNode(), ignore);
    });
    if (best < 0) return false;
    hit = HitAt(best);
    return true;
}

glm::vec3 Util::GetClosestNonActorHit(glm::vec3 origin, glm::vec3 target, float minDistance,
                                      uint32_t layerMask) {
    const int count = CastToward(origin, target, layerMask);
    const int best =
        Closest(count, minDistance, [](const engine::RaycastHit& h) { return ActorOf(h) == nullptr; });
    return best < 0 ? target : HitAt(best).point;
}

glm::vec3 Util::GetClosestStaticHit(glm::vec3 origin, glm::vec3 target, float minDistance) {
    const int count = CastToward(origin, target, static_cast<uint32_t>(Layers::Get().SceneLayerMasks));
    const int best = Closest(count, minDistance, [](const engine::RaycastHit&) { return true; });
    return best < 0 ? target : HitAt(best).point;
}

glm::vec3 Util::GetClosestHitIgnoreSide(glm::vec3 origin, glm::vec3 target, float minDistance, int side,
                                        uint32_t layerMask) {
    const int count = CastToward(origin, target, layerMask);
    const int best = Closest(count, minDistance, [side](const engine::RaycastHit& h) {
        const Actor* actor = ActorOf(h);
        return !actor || actor->Side != side;
    });
    return best < 0 ? target : HitAt(best).point;
}

}  // namespace game
