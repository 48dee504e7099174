/*
 * Finds and counts the actors an AI can aim at, and measures an agent against a target. The
 * searches by kind go through the registered actors, or the world's player and forced targets,
 * while the area searches start from a physics overlap and filter its hits by tag and group. Both
 * kinds of search use static scratch buffers that later searches overwrite, though results reach
 * the caller as a pointer, a count or entries in its own array. The range and angle checks at the
 * end use no buffer and accept a missing actor.
 */
#include "game/ai/ActorUtils.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/Actors.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"
#include "game/world/GameWorld.h"

namespace game {

// Filled anew by each area search and read only within it, so a search must not be started while
// another is still going through its hits.
std::array<engine::Collider*, ActorUtils::MaxColliders> ActorUtils::colliders_{};
std::array<ActorUtils::ConeCandidate, ActorUtils::MaxColliders> ActorUtils::coneCandidates_{};

namespace {

/// The actor of a collider's own object; none for a collider on an inactive object.
Actor* ActorOf(const engine::Collider* collider) {
    if (!collider) return nullptr;
    const engine::Node* node = collider->GetNode();
    if (!node || !node->ActiveInHierarchy()) return nullptr;
    return Actors::Get(node);
}

bool HasTag(const Actor& actor, std::span<const std::string> tags) {
    const engine::Node* node = actor.GetNode();
    // With no tags given no actor matches, so the searches built on `AreaCandidate` find nothing;
    // `FindClosestetTarget` skips the test in that case instead.
    return std::any_of(tags.begin(), tags.end(),
                       [node](const std::string& tag) { return node->CompareTag(tag); });
}

/// The actor of a collider as the area searches take it: tagged as asked and not of the ignored group.
Actor* AreaCandidate(const engine::Collider* collider, std::span<const std::string> tags,
                     int ignoredGroupId) {
    Actor* actor = ActorOf(collider);
    if (!actor || !HasTag(*actor, tags)) return nullptr;
    // A negative id switches the group filter off, so group 0 can still be ignored.
    if (ignoredGroupId >= 0 && actor->GroupId == ignoredGroupId) return nullptr;
    return actor;
}

bool Listed(std::span<Actor* const> listed, const Actor* actor) {
    return std::find(listed.begin(), listed.end(), actor) != listed.end();
}

bool CantBeTarget(const Actor& actor) {
    return actor.Info && actor.Info->CantBeTarget;
}

/// The kind filter of the cone search and the count (the count does not look at transparency or the
/// record's mark for friends).
bool IsOfKind(const Actor& actor, FindType type, bool forCount) {
    switch (type) {
        case FindType::Enemy:
            return actor.GroupId == Layers::GroupEnemyId;
        case FindType::Friend:
            if (actor.GroupId != Layers::GroupFriendId || actor.IsPlayer()) return false;
            return forCount || (!actor.IsTransparent && !CantBeTarget(actor));
        case FindType::PlayerAndFriend:
            if (actor.GroupId != Layers::GroupFriendId || actor.IsTransparent) return false;
            return forCount || !CantBeTarget(actor);
        default:
            return false;
    }
}

Actor* CurrentPlayer() {
    GameWorld* world = GameWorld::Instance;
    return world ? world->CurrentPlayer.Get() : nullptr;
}

/// Inside the sight cone: standing on position, or within reach, inside the cone and not behind.
/// coneAngle is the angle from forward as the cone's apex sees the actor.
bool InSight(glm::vec3 v, float bodyRadius, glm::vec3 forward, float angle, float distance,
             float entityRadius, float& coneAngle) {
    const float squared = glm::dot(v, v);
    // For a unit forward the apex lies 1 plus entityRadius behind position, which widens the view
    // close by. With entityRadius 0, an actor 2 straight to the side is 90 degrees off as seen
    // from position but about 63 from the apex, so an angle of 130 lets it in. The angle is set
    // before the first return because the closest search scores with it.
    coneAngle = engine::Mathf::Angle(forward, v + forward * (1.0f + entityRadius));
    if (squared <= bodyRadius * bodyRadius) return true;
    const float reach = bodyRadius + distance;
    if (squared > reach * reach) return false;
    // The pulled-back apex would also admit actors behind position; the second test stops them at
    // half of entityRadius behind it, which is 0.25 for an entityRadius of 0.5.
    return coneAngle <= angle * 0.5f && glm::dot(forward, v + forward * (entityRadius * 0.5f)) >= 0.0f;
}

}  // namespace

// Tests one known actor much as a sphere overlap on the character layers would, so the searches by
// kind can run from the actor list without an overlap query. The layer of the actor's own node
// decides, and a single collider is measured.
bool ActorUtils::TouchesCharacterSphere(const Actor& actor, glm::vec3 position, float radius) {
    const engine::Node* node = actor.GetNode();
    if (!node->ActiveInHierarchy() || !(Layers::Get().CharacterLayerMasks & Layers::MaskOf(node->Layer())))
        return false;
    const engine::Collider* collider = actor.Collider();
    if (!collider || !collider->IsInWorld() || collider->IsTrigger()) return false;
    const glm::vec3 closest = collider->ClosestPoint(position) - position;
    return glm::dot(closest, closest) <= radius * radius;
}

bool ActorUtils::HeadInCone(const Actor& actor, glm::vec3 position, glm::vec3 forward, float distance,
                            float angle, glm::vec3& head, float& headAngle) {
    CharacterMotor* motor = actor.Motor();
    if (!motor) return false;
    head = motor->HeadPosition();
    const glm::vec3 toHead = head - position;
    headAngle = engine::Mathf::Angle(forward, toHead);
    // The angle is the limit to either side, not the full width: 30 admits heads less than 30
    // degrees off forward, a cone 60 wide. The limit itself fails, while a head exactly at
    // distance passes.
    return headAngle < angle && glm::dot(toHead, toHead) <= distance * distance;
}

bool ActorUtils::IsLineClear(glm::vec3 position, glm::vec3 head, const Actor& actor) {
    engine::RaycastHit hit;
    const auto mask = static_cast<uint32_t>(Layers::Get().FireObjectsLayerMasks);
    // A hit on the actor itself is where a clear line ends, so it does not block. The hit is read
    // only when the cast found something.
    return !engine::Physics::Linecast(position, head, hit, mask, engine::QueryTriggers::Ignore) ||
           Util::InHiearchyOf(hit.GetNode(), actor.GetNode());
}

Actor* ActorUtils::FindTargetByAngleDistance(FindType type, glm::vec3 position, glm::vec3 forward,
                                             float angle, float distance, bool checkRayCast) {
    switch (type) {
        case FindType::Player: {
            GameWorld* world = GameWorld::Instance;
            if (!world) return nullptr;
            // Forced targets come before the player, in list order, and the first one alive is
            // returned whatever its distance or angle. Neither they nor the player go through the
            // cone and line checks below.
            for (const ComponentHandle<Actor>& handle : world->EnemyForceTargets) {
                Actor* forced = handle.Get();
                if (forced && forced->IsAliving()) return forced;
            }
            Actor* player = world->CurrentPlayer.Get();
            return player && !player->IsTransparent ? player : nullptr;
        }
        case FindType::ForcePlayer:
            // Unlike the case above, this passes over forced targets and returns a transparent
            // player too.
            return CurrentPlayer();
        case FindType::Enemy:
        case FindType::Friend:
        case FindType::PlayerAndFriend:
            break;
    }
    if (!engine::IsFinite(position) || !engine::IsFinite(distance)) return nullptr;
    // The cheap tests first (kind, cone, reach, then the collider against the sphere); the line checks
    // last, nearest to forward first, so that only candidates that would win are cast for. The first that
    // passes is the one nearest to forward, and of equal angles the first met.
    size_t count = 0;
    for (Actor* actor : Actors::All()) {
        if (count == coneCandidates_.size()) break;
        if (!actor->IsAliving() || !IsOfKind(*actor, type, false)) continue;
        glm::vec3 head;
        float a = 0.0f;
        if (!HeadInCone(*actor, position, forward, distance, angle, head, a)) continue;
        if (!TouchesCharacterSphere(*actor, position, distance)) continue;
        // Insertion keeps the buffer sorted by angle: with 10 and 30 stored, a 20 moves the 30 up
        // one slot and takes its place. Comparing with strictly greater leaves an equal angle in
        // front, which is what keeps the first met first.
        size_t at = count++;
        for (; at > 0 && coneCandidates_[at - 1].angle > a; --at)
            coneCandidates_[at] = coneCandidates_[at - 1];
        coneCandidates_[at] = {actor, head, a};
    }
    for (size_t i = 0; i < count; ++i) {
        const ConeCandidate& candidate = coneCandidates_[i];
        if (!checkRayCast || IsLineClear(position, candidate.head, *candidate.actor)) return candidate.actor;
    }
    return nullptr;
}

bool ActorUtils::CheckTargetInAngleDistance(const Actor* actor, glm::vec3 position, glm::vec3 forward,
                                            float distance, float angle, bool checkRayCast,
                                            float& lessAngle) {
    // On failure the limit itself comes back, so a caller that feeds the result into the next call
    // as its angle keeps a running smallest angle. Distance comes before angle here, the reverse
    // of `FindTargetByAngleDistance`.
    lessAngle = angle;
    glm::vec3 head;
    float a = 0.0f;
    if (!actor || !HeadInCone(*actor, position, forward, distance, angle, head, a)) return false;
    if (checkRayCast && !IsLineClear(position, head, *actor)) return false;
    lessAngle = a;
    return true;
}

int ActorUtils::FindTargetAmountByDistance(FindType type, glm::vec3 position, float distance) {
    // The player and forced targets are measured at their feet; the kinds counted at the end are
    // measured by their collider.
    auto within = [&](const Actor& actor) {
        const glm::vec3 v = actor.FeetPosition() - position;
        return glm::dot(v, v) <= distance * distance;
    };
    switch (type) {
        case FindType::ForcePlayer:
            return 0;
        case FindType::Player: {
            GameWorld* world = GameWorld::Instance;
            if (!world) return 0;
            // A list that is not empty stands in for the player altogether: with two forced
            // targets, both out of reach, the count is 0 even if the player is near.
            if (!world->EnemyForceTargets.empty()) {
                int count = 0;
                for (const ComponentHandle<Actor>& handle : world->EnemyForceTargets) {
                    const Actor* forced = handle.Get();
                    if (forced && forced->IsAliving() && within(*forced)) ++count;
                }
                return count;
            }
            const Actor* player = world->CurrentPlayer.Get();
            return player && within(*player) ? 1 : 0;
        }
        case FindType::Enemy:
        case FindType::Friend:
        case FindType::PlayerAndFriend:
            break;
    }
    // Each nearby character once, however many colliders it has.
    if (!engine::IsFinite(position) || !engine::IsFinite(distance)) return 0;
    int count = 0;
    for (const Actor* actor : Actors::All()) {
        if (actor->IsAliving() && IsOfKind(*actor, type, true) &&
            TouchesCharacterSphere(*actor, position, distance))
            ++count;
    }
    return count;
}

int ActorUtils::FindTargetsWithinSphere(glm::vec3 position, float distance, uint32_t layerMask,
                                        std::span<const std::string> tags, int ignoredGroupId,
                                        std::span<Actor*> out) {
    const int found = engine::Physics::OverlapSphereNonAlloc(position, distance, colliders_, layerMask,
                                                             engine::QueryTriggers::Ignore);
    size_t count = 0;
    for (int i = 0; i < found && count < out.size(); ++i) {
        Actor* actor = AreaCandidate(colliders_[i], tags, ignoredGroupId);
        // An actor with three matching colliders comes up three times but takes one slot. The
        // filled part of out serves as the list to compare with, so entries past the count stay
        // untouched.
        if (!actor || Listed(out.first(count), actor)) continue;
        out[count++] = actor;
    }
    return static_cast<int>(count);
}

int ActorUtils::FindTargetsWithinBox(uint32_t layerMask, std::span<const std::string> tags,
                                     int ignoredGroupId, glm::vec3 forward, glm::vec3 right,
                                     glm::vec3 position, float width, float height, float front, float back,
                                     std::span<Actor*> out) {
    // The sphere has to hold the whole box. With m the largest size, a corner is at most m ahead
    // and half of m to the side and up, about 1.22 times m away, so a factor of 1.5 leaves some
    // room around it.
    const float radius = 1.5f * std::max({width, height, front, back});
    const int found = engine::Physics::OverlapSphereNonAlloc(position, radius, colliders_, layerMask,
                                                             engine::QueryTriggers::Ignore);
    size_t count = 0;
    for (int i = 0; i < found && count < out.size(); ++i) {
        Actor* actor = AreaCandidate(colliders_[i], tags, ignoredGroupId);
        if (!actor || Listed(out.first(count), actor)) continue;
        const glm::vec3 v = actor->FeetPosition() - position;
        const float r = actor->BodyRadius();
        const float along = glm::dot(v, forward);
        // Each of these tests widens the box by the actor's own size. With height 2 and a body
        // height of 1.8, the two vertical positions may differ by up to 1.9.
        if (std::abs(actor->BodyPosition().y - position.y) > height * 0.5f + actor->BodyHeight * 0.5f)
            continue;
        // With front 3, back 1 and a body radius of 0.4, the feet may lie from 1.4 behind to 3.4
        // ahead. Forward and right are taken as unit vectors, or these lengths would be scaled.
        if (along < -(r + back) || along > r + front) continue;
        if (std::abs(glm::dot(v, right)) > width * 0.5f + r) continue;
        out[count++] = actor;
    }
    return static_cast<int>(count);
}

int ActorUtils::FindTargetsWithinSight(uint32_t layerMask, std::span<const std::string> tags,
                                       int ignoredGroupId, glm::vec3 forward, glm::vec3 position, float angle,
                                       float distance, float entityRadius, std::span<Actor*> out) {
    const int found = engine::Physics::OverlapSphereNonAlloc(position, distance, colliders_, layerMask,
                                                             engine::QueryTriggers::Ignore);
    size_t count = 0;
    for (int i = 0; i < found && count < out.size(); ++i) {
        Actor* actor = AreaCandidate(colliders_[i], tags, ignoredGroupId);
        if (!actor || Listed(out.first(count), actor)) continue;
        float coneAngle = 0.0f;
        if (!InSight(actor->FeetPosition() - position, actor->BodyRadius(), forward, angle, distance,
                     entityRadius, coneAngle))
            continue;
        out[count++] = actor;
    }
    return static_cast<int>(count);
}

Actor* ActorUtils::FindClosestTargetWithinSight(uint32_t layerMask, std::span<const std::string> tags,
                                                int ignoredGroupId, glm::vec3 forward, glm::vec3 position,
                                                float angle, float distance, float entityRadius) {
    const int found = engine::Physics::OverlapSphereNonAlloc(position, distance, colliders_, layerMask,
                                                             engine::QueryTriggers::Ignore);
    // An angle of 0 or less, or of 360 or more, leaves the cone out, and the score is then the
    // squared distance alone.
    const bool cone = angle > 0.0f && angle < 360.0f;
    Actor* chosen = nullptr;
    int chosenLayer = 999;
    float chosenScore = 999.0f;
    for (int i = 0; i < found; ++i) {
        Actor* actor = AreaCandidate(colliders_[i], tags, ignoredGroupId);
        if (!actor) continue;
        const glm::vec3 v = actor->FeetPosition() - position;
        float score = glm::dot(v, v);
        if (cone) {
            float coneAngle = 0.0f;
            if (!InSight(v, actor->BodyRadius(), forward, angle, distance, entityRadius, coneAngle)) continue;
            // Actors off to the side score worse. On the same layer, an actor 3 away at a factor
            // of 2 scores 18 and loses to one 4 away at a factor of 1, which scores 16.
            score *= 1.0f + coneAngle * AngleToRad;
        }
        const int layer = actor->GetNode()->Layer();
        if (layer <= chosenLayer && score < chosenScore) {
            chosen = actor;
            chosenLayer = layer;
            chosenScore = score;
        }
    }
    return chosen;
}

Actor* ActorUtils::FindClosestetTarget(glm::vec3 position, float maxDistance, uint32_t layerMask,
                                       std::span<const std::string> tags, int ignoredGroupId) {
    const int found = engine::Physics::OverlapSphereNonAlloc(position, maxDistance, colliders_, layerMask,
                                                             engine::QueryTriggers::Ignore);
    Actor* chosen = nullptr;
    float best = 999.0f;
    for (int i = 0; i < found; ++i) {
        Actor* actor = ActorOf(colliders_[i]);
        if (!actor || !actor->IsAliving()) continue;
        if (ignoredGroupId >= 0 && actor->GroupId == ignoredGroupId) continue;
        if (!tags.empty() && !HasTag(*actor, tags)) continue;
        const glm::vec3 v = actor->BodyPosition() - position;
        const float squared = glm::dot(v, v);
        if (squared < best) {
            chosen = actor;
            best = squared;
        }
    }
    return chosen;
}

bool ActorUtils::IsTargetInvaild(const Actor* agent, float range) {
    if (!agent) return true;
    const Actor* target = agent->CurrentAimActor.Get();
    if (!target || !target->IsAliving()) return true;
    return glm::distance(target->BodyPosition(), agent->BodyPosition()) > target->BodyRadius() + range;
}

bool ActorUtils::IsTargetRange(const Actor* agent, float range) {
    if (!agent) return false;
    const Actor* target = agent->CurrentAimActor.Get();
    if (!target || !target->IsAliving()) return false;
    return glm::distance(target->BodyPosition(), agent->BodyPosition()) <= target->BodyRadius() + range;
}

float ActorUtils::GetTargetAngle(const Actor* agent, const Actor* target) {
    // The widest possible angle, so a missing actor compares as one directly behind.
    if (!agent || !target) return 180.0f;
    return engine::Mathf::Angle(target->FeetPosition() - agent->FeetPosition(), agent->Orientation());
}

float ActorUtils::GetTargetRealDistance(const Actor* agent, const Actor* target) {
    if (!agent || !target) return std::numeric_limits<float>::infinity();
    // The gap between the bodies, which turns negative when they overlap: 0.6 apart with radii of
    // 0.4 each gives -0.2.
    return glm::distance(agent->BodyPosition(), target->BodyPosition()) - agent->BodyRadius() -
           target->BodyRadius();
}

}  // namespace game
