/*
 * Answers spatial questions for AI code: which actors are near a point, whether a navigation line
 * is blocked or a path exists, and what can be seen or used as cover. An actor search runs a
 * physics overlap into a private collider buffer and turns the hits into actors in the shared
 * result array, which the closest variants then scan. Each search thus overwrites the results of
 * the last, also when just the nearest actor was asked for. The navigation, sight and cover tests
 * leave both arrays alone.
 */
#include "game/ai/AIUtil.h"

#include <glm/geometric.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/actors/Actor.h"
#include "game/actors/Actors.h"
#include "game/ai/Cover.h"
#include "game/core/Layers.h"

namespace game {

// Entries past the count a search returns are left from earlier searches and must not be read.
std::array<Actor*, AIUtil::ActorCapacity> AIUtil::Actors{};
std::array<engine::Collider*, AIUtil::ColliderCapacity> AIUtil::colliders_{};

namespace {

// Fills `AIUtil::Actors` from the colliders of the character and drone layers around position. Each
// collider counts, so an actor with several appears once per collider, in overlap order.
int Find(std::array<engine::Collider*, AIUtil::ColliderCapacity>& colliders, glm::vec3 position, float radius,
         const engine::Node* ignore, bool aliveOnly) {
    const Layers& layers = Layers::Get();
    const uint32_t mask = static_cast<uint32_t>(layers.CharacterLayerMasks | layers.DroneLayerMasks);
    const int found = engine::Physics::OverlapSphereNonAlloc(position, radius, colliders, mask,
                                                             engine::QueryTriggers::Collide);
    int count = 0;
    for (int i = 0; i < found && count < AIUtil::ActorCapacity; ++i) {
        const engine::Collider* collider = colliders[static_cast<size_t>(i)];
        const engine::Node* node = collider ? collider->GetNode() : nullptr;
        if (!node) continue;
        // A collider of a body part belongs to the actor of the nearest ancestor that has one; one walk
        // up finds it and, on to the root, whether the collider lies on the ignored object.
        Actor* actor = nullptr;
        bool ignored = false;
        for (const engine::Node* at = node; at; at = at->Parent()) {
            // The ignored object may lie above the actor: the walk then meets the actor first,
            // goes on, and still drops the collider.
            if (at == ignore) {
                ignored = true;
                break;
            }
            if (!actor) {
                actor = Actors::Get(at);
                // With nothing to ignore, no higher node can change the result, so the walk ends
                // at the first actor.
                if (actor && !ignore) break;
            }
        }
        if (ignored || !actor || (aliveOnly && !actor->IsAlive())) continue;
        AIUtil::Actors[static_cast<size_t>(count++)] = actor;
    }
    return count;
}

// Relies on the array still holding the search just made. Later actors replace the first only when
// strictly nearer, so repeated entries change nothing; a count of 0 gives none.
Actor* Closest(int count, glm::vec3 position) {
    Actor* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < count; ++i) {
        Actor* actor = AIUtil::Actors[static_cast<size_t>(i)];
        const float distance = glm::distance(position, actor->GetNode()->Position());
        if (!best || distance < bestDistance) {
            best = actor;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

int AIUtil::FindActors(glm::vec3 position, float radius, const engine::Node* ignore) {
    return Find(colliders_, position, radius, ignore, true);
}

int AIUtil::FindActorsIncludingDead(glm::vec3 position, float radius, const engine::Node* ignore) {
    return Find(colliders_, position, radius, ignore, false);
}

Actor* AIUtil::FindClosestActor(glm::vec3 position, float radius, const engine::Node* ignore) {
    // The search fills the array and supplies the count before the scan starts. A caller looping
    // over `Actors` loses its entries by calling this.
    return Closest(FindActors(position, radius, ignore), position);
}

Actor* AIUtil::FindClosestActorIncludingDead(glm::vec3 position, float radius, const engine::Node* ignore) {
    return Closest(FindActorsIncludingDead(position, radius, ignore), position);
}

// --- navigation -----------------------------------------------------------------------------------------

bool AIUtil::IsNavigationBlocked(glm::vec3 a, glm::vec3 b) {
    if (!engine::NavMesh::IsBuilt()) return false;
    engine::NavMeshHit hit;
    return engine::NavMesh::Raycast(a, b, hit, engine::NavMesh::AllAreas);
}

bool AIUtil::GetClosestStandablePosition(glm::vec3& p) {
    engine::NavMeshHit hit;
    if (!engine::NavMesh::SamplePosition(p, hit, 3.0f, engine::NavMesh::AllAreas)) return false;
    p = hit.position;
    return true;
}

bool AIUtil::IsPositionOnNavMesh(glm::vec3 p) {
    engine::NavMeshHit hit;
    return engine::NavMesh::SamplePosition(p, hit, 0.2f, engine::NavMesh::AllAreas);
}

bool AIUtil::Path(engine::NavMeshPath& path, glm::vec3 a, glm::vec3 b) {
    // Both points are local copies, so the caller's stay where they were. A point with no navmesh
    // within reach keeps its place and is still passed to the path calculation.
    GetClosestStandablePosition(a);
    GetClosestStandablePosition(b);
    path.ClearCorners();
    return engine::NavMesh::CalculatePath(a, b, engine::NavMesh::AllAreas, path);
}

// --- sight ----------------------------------------------------------------------------------------------

bool AIUtil::IsInSight(const Actor* actor, glm::vec3 target, float viewDistance, float fieldOfView,
                       float minObstructionDistance, bool checkObstacles) {
    if (!actor || !engine::IsFinite(target)) return false;
    const glm::vec3 head = actor->StandingTopPosition();
    const glm::vec3 toTarget = target - head;
    const float distance = glm::length(toTarget);
    // Written as a negated test so that a distance that is not a number is rejected too; the angle
    // test below does the same.
    if (!(distance <= viewDistance)) return false;
    // The field of view is the full width: 90 admits targets up to 45 degrees to either side of
    // the head direction.
    if (!(engine::Mathf::Angle(toTarget, actor->HeadDirection()) <= fieldOfView * 0.5f)) return false;
    if (distance >= minObstructionDistance && checkObstacles) return !IsObstructed(head, target);
    return true;
}

bool AIUtil::IsObstructed(glm::vec3 from, glm::vec3 to) {
    const glm::vec3 delta = to - from;
    const float distance = glm::length(delta);
    // Equal points would divide by zero in the ray direction below; with no length between them
    // nothing can obstruct.
    if (!(distance > 0.0f) || !engine::IsFinite(delta)) return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(from, delta / distance, hit, distance,
                                  static_cast<uint32_t>(Layers::Get().SceneLayerMasks),
                                  engine::QueryTriggers::Ignore))
        return false;
    // A hit close to the end is taken as belonging to the end point. On a line of length 10, a hit
    // at 9.7 leaves 0.3 and does not obstruct, one at 9 leaves 1 and does.
    return glm::distance(hit.point, to) >= 0.5f;
}

bool AIUtil::IsGoodAngle(float maxTallAngle, float maxLowAngle, const Cover* cover, glm::vec3 from,
                         glm::vec3 to, bool isTall) {
    if (!cover) return false;
    const float angle = engine::Mathf::Angle(to - from, cover->Forward());
    return angle <= (isTall ? maxTallAngle : maxLowAngle);
}

// --- cover positions ------------------------------------------------------------------------------------

bool AIUtil::IsJustThisCoverPositionFree(const Cover* cover, glm::vec3 position, float threshold,
                                         const Actor* ignore) {
    if (!cover) return false;
    for (const CoverUser& user : cover->Users()) {
        const Actor* actor = user.Actor.Get();
        // An entry whose actor is gone holds no place.
        if (!actor || actor == ignore) continue;
        if (glm::distance(user.Position, position) <= threshold) return false;
    }
    return true;
}

bool AIUtil::IsCoverPositionFree(const Cover* cover, glm::vec3 position, float threshold,
                                 const Actor* ignore) {
    // This call also settles a missing cover, so the neighbours can be read below. Only direct
    // neighbours are asked, not the neighbours of those.
    if (!IsJustThisCoverPositionFree(cover, position, threshold, ignore)) return false;
    if (cover->LeftAdjacent && !IsJustThisCoverPositionFree(cover->LeftAdjacent, position, threshold, ignore))
        return false;
    if (cover->RightAdjacent &&
        !IsJustThisCoverPositionFree(cover->RightAdjacent, position, threshold, ignore))
        return false;
    return true;
}

}  // namespace game
