// The AI movement's avoidance: the approach test that makes a character step aside from an actor walking
// into it, and the avoidance step itself.
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AIUtil.h"
#include "game/ai/Util.h"
#include "game/data/ActorInfo.h"

namespace game {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kAvoidSeconds = 0.15f;
constexpr float kNear = 0.1f;
constexpr float kStill = 0.1f;
/// At or below this the character counts as standing.
constexpr float kStanding = 0.25f;

glm::vec3 RandomHorizontal() {
    return Util::HorizontalVector(engine::Random::Range(0.0f, 360.0f));
}

/// The unit vector from `from` to `to`, a random horizontal one when they are within 0.1.
glm::vec3 Away(glm::vec3 to, glm::vec3 from) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    return length < kNear ? RandomHorizontal() : d / length;
}

// No Info gives 0, so two actors without Info count as the same kind.
int InfoId(const Actor& actor) {
    return actor.Info ? actor.Info->Id : 0;
}

}  // namespace

// Makes the first step at once and leaves the direction for Update() to repeat until the timer
// runs out; a new call during a step restarts the timer. Other characters read _avoidDirection
// through checkIncomingCollisions() while the flag is up, so the two are set together.
void AIMovement::avoid(glm::vec3 direction, float speed) {
    _avoidingTimer = kAvoidSeconds;
    _isAvoidingMover = true;
    _avoidDirection = direction;
    if (CharacterMotor* motor = _motor.Get()) motor->IsAvoiding = true;
    move(direction, speed, true);
}

// Tries straight away from the position first, then away from the line along the direction, and
// returns false without starting a step when the navmesh blocks each try.
bool AIMovement::ToAvoidFrom(glm::vec3 position, glm::vec3 direction, float speed) {
    const glm::vec3 own = GetNode()->Position();
    glm::vec3 d = Away(own, position);
    if (!canMoveInDirection(d)) {
        // Step off the line the pusher looks along instead.
        const glm::vec3 c = Util::FindClosestToPath(position, position + direction * 100.0f, own);
        // On the line itself there is no nearer side, so both perpendiculars are tried: d =
        // (1,0,0) crossed with up gives (0,0,1), then (0,0,-1).
        if (glm::distance(own, c) < kNear) {
            const glm::vec3 side = glm::cross(d, kUp);
            if (canMoveInDirection(side))
                d = side;
            else if (canMoveInDirection(-side))
                d = -side;
            else
                return false;
        } else {
            d = glm::normalize(own - c);
            if (!canMoveInDirection(d)) return false;
        }
    }
    avoid(d, speed);
    return true;
}

// Returns true once avoid() has issued a step. An idle caller passes a zero ownMovement, which
// switches off the head-on test and lets the character back away.
bool AIMovement::checkIncomingCollisions(glm::vec3 ownMovement, float speed) {
    CharacterMotor* motor = _motor.Get();
    if (!motor || motor->IsMovingToCoverOffset()) return false;
    const Actor* self = _actor.Get();
    const glm::vec3 position = GetNode()->Position();
    const int count = AIUtil::FindActors(position, ObstructionRadius, GetNode());
    const float m = glm::length(ownMovement);
    const glm::vec3 ownDirection = m > 0.0f ? ownMovement / m : glm::vec3(0.0f);
    if (count == 0) return false;

    const Actor* chosen = nullptr;
    Approach chosenClass = Approach::still;
    float chosenDot = 0.0f;
    glm::vec3 chosenV(0.0f);
    glm::vec3 chosenN(0.0f);
    glm::vec3 chosenPosition(0.0f);
    for (int i = 0; i < count; ++i) {
        const Actor* other = AIUtil::Actors[static_cast<size_t>(i)];
        if (!other || other == self || !other->GetNode()) continue;
        if (self) {
            if (self->IsAggressive && other->IsAggressive && self->Side != other->Side) continue;
            if (self->IsIgnoreAvoid) continue;
            if (self->IsOnlyAvoidSameKind && InfoId(*self) != InfoId(*other)) continue;
        }
        const CharacterMotor* otherMotor = other->Motor();
        if (otherMotor && otherMotor->IsMovingToCoverOffset()) continue;

        glm::vec3 velocity(0.0f);
        Approach kind = Approach::moving;
        const AIMovement* otherMovement = GetMovement(other);
        if (otherMovement && otherMovement->_isAvoidingMover) {
            velocity = otherMovement->_avoidDirection;
            kind = Approach::avoiding;
        } else {
            if (otherMotor) velocity = otherMotor->MovementDirection();
            if (glm::length(velocity) < kStill) {
                const engine::RigidBody* body = other->GetNode()->GetComponent<engine::RigidBody>();
                if (!body) continue;
                velocity = body->Velocity();
                if (glm::length(velocity) < kStill) {
                    if (m <= kStanding) continue;
                    // A motionless actor is treated as if it came at us with our own movement
                    // reversed. Walking along (1,0,0) towards one straight ahead gives v = n =
                    // (-1,0,0) and dot 1, so it passes both tests below.
                    velocity = -ownMovement;
                    kind = Approach::still;
                }
            }
        }
        const float speedOf = glm::length(velocity);
        if (!(speedOf > 0.0f)) continue;
        const glm::vec3 v = velocity / speedOf;
        // While we move, an actor counts only if its heading is at least 120 degrees from ours;
        // those crossing or going the same way are left alone.
        if (m > kStanding && glm::dot(ownDirection, v) > -0.5f) continue;  // head-on only
        const glm::vec3 otherPosition = other->GetNode()->Position();
        const glm::vec3 n = Away(position, otherPosition);
        const float dot = glm::dot(v, n);
        // 0.7 allows about 45 degrees between the other's heading and the line to us.
        if (dot < 0.7f) continue;  // it does not come at us

        // Movers first, then anything that is not merely in the way; among equals the most head-on.
        const bool take =
            !chosen || (kind == Approach::moving && (chosenClass != Approach::moving || dot > chosenDot)) ||
            (kind != Approach::still && chosenClass == Approach::still) ||
            (kind != Approach::moving && chosenClass != Approach::moving && dot > chosenDot);
        // A moving actor displaces the other two kinds at any dot: one at 0.75 replaces an
        // avoiding one at 0.95, and then only a mover above 0.75 replaces it.
        if (!take) continue;
        chosen = other;
        chosenClass = kind;
        chosenDot = dot;
        chosenV = v;
        chosenN = n;
        chosenPosition = otherPosition;
    }
    if (!chosen) return false;

    if (m <= kStanding && chosenClass == Approach::avoiding && canMoveInDirection(chosenN)) {
        avoid(chosenN, speed);
        return true;
    }
    // Passing a motionless actor keeps part of our own course: movement (1,0,0) and sidestep
    // (0,0,1) give about (0.71,0,0.71). In the other cases the sidestep is used as it is.
    auto blend = [&](glm::vec3 candidate) {
        if (m <= kStanding || chosenClass != Approach::still) return candidate;
        const glm::vec3 blended = candidate + ownMovement;
        const float length = glm::length(blended);
        return length > 0.0f ? blended / length : candidate;
    };
    const glm::vec3 c = Util::FindClosestToPath(chosenPosition, chosenPosition + chosenV * 100.0f, position);
    const glm::vec3 off = position - c;
    const float offLength = glm::length(off);
    if (offLength < kNear) {
        const glm::vec3 s = glm::cross(chosenN, kUp);
        for (const glm::vec3 candidate : {blend(s), blend(-s)}) {
            if (canMoveInDirection(candidate)) {
                avoid(candidate, speed);
                return true;
            }
        }
    } else {
        // Steps further to the side we are already on. A mover at the origin heading (1,0,0) and
        // us at (2,0,0.5) give off = (0,0,0.5), so the step is (0,0,1).
        const glm::vec3 candidate = blend(off / offLength);
        if (canMoveInDirection(candidate)) {
            avoid(candidate, speed);
            return true;
        }
    }
    // With no side free, backing off in front of the mover is the last resort; it comes late
    // because it can leave us on the mover's line.
    if (m <= kStanding && chosenClass == Approach::moving && canMoveInDirection(chosenN)) {
        avoid(chosenN, speed);
        return true;
    }
    return false;
}

}  // namespace game
