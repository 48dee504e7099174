/*
 * Steers an avatar that floats near an anchor point on its owner, together with the other avatars
 * of a shared list. Awake enters the list and records the avatar's offset, Init binds the owner
 * and detaches the avatar, and from then on Update places it in world space. Each Update forms a
 * wish, bends it round obstacles, scales it by the distance to the anchor and eases the velocity
 * toward it. The avoiding flag and the sensor marks last from frame to frame, so one frame's
 * obstacle shapes the next frame's wish.
 */
#include "game/actors/FlockEntity.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/core/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"

namespace game {

namespace {

using engine::Mathf;
using engine::Physics;
using engine::Quat;
using engine::QueryTriggers;
using engine::UnitDirection;

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
/// Below this squared length a wish counts as none.
constexpr float kStill = 0.0025f;
/// Reach of the ceiling test at Init, and the fraction of the way the avatar rises toward a ceiling.
constexpr float kCeilingReach = 2.0f;
constexpr float kUnderCeiling = 0.95f;
/// How high the avatar starts above its anchor with no ceiling over it.
constexpr float kOpenRise = 3.0f;
/// Least scene time between two jumps onto the anchor.
constexpr float kJumpInterval = 1.0f;
/// Reach of the wander check of the alternative steering.
constexpr float kWanderReach = 2.0f;
/// The wander's identity number of an avatar: its object id spread over 0..8191 (an odd factor modulo a
/// power of two, so ids less than 8192 apart never share a number), which keeps the noise inputs where
/// floats are fine-grained and sets neighbouring ids well apart.
int WanderIdentity(int objectId) {
    // Ids 1 and 2 give 613 and 1226, and id 14 gives 8582 - 8192 = 390. In unsigned arithmetic a
    // large product wraps instead of overflowing, and a negative id still lands in the range.
    return static_cast<int>((static_cast<unsigned>(objectId) * 613u) % 8192u);
}

uint32_t Mask(int mask) {
    return static_cast<uint32_t>(mask);
}

/// The sums the flocking reads from the neighbours within the neighbour radius.
struct Neighbours {
    // Directions toward the neighbours, each longer the closer the neighbour is; FlockingTerm
    // negates the mean to get the way out.
    glm::vec3 separation{0.0f};
    // The neighbours' facings, not their velocities.
    glm::vec3 alignment{0.0f};
    // World positions, so the mean is the neighbours' centre and needs the own position
    // subtracted.
    glm::vec3 cohesion{0.0f};
    int count = 0;
    int separationCount = 0;
};

}  // namespace

void FlockEntity::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    // The strings are the keys looked up in the template data, so their spelling,
    // closetTargetWeight and obstacleSenserDistance included, has to match that data.
    FieldReader::Read(fields, "separationWeight", separationWeight);
    FieldReader::Read(fields, "alignmentWeight", alignmentWeight);
    FieldReader::Read(fields, "cohesionWeight", cohesionWeight);
    FieldReader::Read(fields, "constraintWeight", constraintWeight);
    FieldReader::Read(fields, "closetTargetWeight", closetTargetWeight);
    FieldReader::Read(fields, "fellowSpeed", fellowSpeed);
    FieldReader::Read(fields, "transferRadius", transferRadius);
    FieldReader::Read(fields, "maxRadius", maxRadius);
    FieldReader::Read(fields, "minRadius", minRadius);
    FieldReader::Read(fields, "fellowRadius", fellowRadius);
    FieldReader::Read(fields, "bodyRadius", bodyRadius);
    FieldReader::Read(fields, "RotateSpeed", RotateSpeed);
    FieldReader::Read(fields, "velocityFactor", velocityFactor);
    FieldReader::Read(fields, "obstacleSenserDistance", obstacleSenserDistance);
    FieldReader::Read(fields, "IsDummy", IsDummy);
    FieldReader::Read(fields, "wanderScope", wanderScope);
    FieldReader::Read(fields, "wanderIntensity", wanderIntensity);
}

// --- life ---------------------------------------------------------------------------------------------

void FlockEntity::Awake() {
    // GatherNeighbours tells an entity from the others by this number alone, so no two in the list
    // may share one.
    mID = ++_id;
    flockEntities.push_back(this);
    engine::Node* avatar = GetNode()->Find("avatar", true);
    _avatar = avatar;
    // Read while the avatar is still in its template place, before Init detaches it; anchor()
    // later carries this offset through the owner's transform.
    if (avatar) localPosition = avatar->LocalPosition();
}

void FlockEntity::OnDestroy() {
    // An entry left behind would still be visited by the other entities' GatherNeighbours.
    std::erase(flockEntities, this);
    if (IsDummy) return;
    // Init takes the avatar out of its parent, so it would not go along with this node and is
    // destroyed explicitly.
    if (engine::Node* avatar = _avatar.Get()) engine::Object::Destroy(avatar);
}

void FlockEntity::Init(game::Actor* actor) {
    _owner = actor;
    engine::Node* avatar = _avatar.Get();
    if (actor && avatar && !IsDummy) {
        // Without a parent the avatar no longer inherits movement, which leaves its place to the
        // steering in Update.
        if (avatar->Parent()) avatar->SetParent(nullptr, true);
        glm::vec3 start = anchor();
        // Just under a low ceiling, else well above the owner's shoulder.
        engine::RaycastHit hit;
        if (Physics::Raycast(start, kUp, hit, kCeilingReach, Mask(Layers::Get().SceneLayerMasks),
                             QueryTriggers::Ignore)) {
            // A ceiling 1.6 above the anchor gives a rise of 0.95 * 1.6 = 1.52, which stays below
            // it.
            start += kUp * (kUnderCeiling * hit.distance);
        } else {
            start += kUp * kOpenRise;
        }
        avatar->SetPosition(start);
    }
    // Blocked marks left from before would make the first search pass over those sensors.
    sensorStatus.fill(false);
}

void FlockEntity::OnSpawned() {
    if (IsDummy) return;
    // A detached avatar does not take its active state from this node, so spawning and despawning
    // switch it themselves.
    if (engine::Node* avatar = _avatar.Get()) avatar->SetActive(true);
}

void FlockEntity::OnDespawned() {
    if (IsDummy) return;
    if (engine::Node* avatar = _avatar.Get()) avatar->SetActive(false);
}

// --- the frame ----------------------------------------------------------------------------------------

glm::vec3 FlockEntity::anchor() const {
    // Without an owner the offset is returned as it stands, as if the owner were unrotated at the
    // world origin.
    const game::Actor* owner = _owner.Get();
    return owner ? owner->GetNode()->TransformPoint(localPosition) : localPosition;
}

void FlockEntity::Update() {
    if (IsDummy) return;
    game::Actor* owner = _owner.Get();
    engine::Node* avatar = _avatar.Get();
    // flockingVelocity, isFree, moveSpeed and farawayObstacles use the avatar without testing it,
    // so nothing below may run without one.
    if (!owner || !avatar) return;
    const float dt = GameHelper::deltaTime();
    const Layers& layers = Layers::Get();

    // 1. Where the anchor is now.
    anchorPosition = anchor();
    glm::vec3 position = avatar->Position();
    float distance = glm::distance(position, anchorPosition);

    // 2. Too far behind: onto the anchor, at most once a second.
    const float now = GameHelper::GameTime();
    if (!_isCloseToTarget && now - lastTransforTime > kJumpInterval && distance > transferRadius) {
        lastTransforTime = now;
        avatar->SetPosition(anchorPosition);
        // The later steps work from these locals and not from the node, so both have to follow the
        // jump.
        position = anchorPosition;
        distance = 0.0f;
    }

    // 3.
    _isSteering =
        distance > maxRadius ||
        Physics::Linecast(position, anchorPosition, Mask(layers.SceneLayerMasks), QueryTriggers::Ignore);

    // 4. The wish: straight back, or with the flock (wandering when the flock asks nothing).
    glm::vec3 wish;
    // _isAvoiding still holds the result of an earlier frame here, since avoidObstacles runs
    // further down: an avatar that had to dodge heads for the anchor next, not for the flock.
    if (_isSteering || _isAvoiding) {
        wish = UnitDirection(anchorPosition - position);
    } else {
        const glm::vec3 flocking = flockingVelocity();
        wish = flocking;
        // kStill is 0.05 squared, so a flocking wish of length 0.04 (0.0016 squared) counts as
        // none and gets the wander direction added.
        if (!_isCloseToTarget && glm::dot(flocking, flocking) < kStill) wish += GetWanderVector();
    }

    // 5. Round the obstacles.
    if (_isCloseToTarget) {
        if (closetTargetWeight > 0.0f)
            wish += UnitDirection(owner->BodyPosition() - position) * closetTargetWeight;
        // Within maxRadius a close avatar skips the obstacle test, and _isAvoiding then keeps its
        // earlier value.
        if (distance > maxRadius) wish = avoidObstacles(wish);
    } else {
        wish = avoidObstacles(wish);
    }

    // 6.
    wish *= moveSpeed();

    // 7. Nothing to do: out of whatever it overlaps.
    if (!_isCloseToTarget && glm::dot(wish, wish) < kStill && !_isAvoiding) wish = farawayObstacles();

    // 8.
    currentVelocity = Mathf::Lerp(currentVelocity, wish, dt * velocityFactor);
    // The velocity closes dt * velocityFactor of its gap to the wish: at a dt of 0.02 and a factor
    // of 5 that is a tenth per frame, so a sudden change of wish bends the path instead of
    // breaking it.
    avatar->SetPosition(position + currentVelocity * dt);

    // 9. Facing where the owner aims, level.
    if (const CharacterMotor* motor = owner->Motor()) {
        glm::vec3 look = motor->AimTarget() - avatar->Position();
        look.y = 0.0f;
        const glm::quat target = Quat::LookRotation(look, kUp);
        avatar->SetRotation(Quat::Slerp(avatar->Rotation(), target, dt * RotateSpeed));
    }
}

// --- steering -----------------------------------------------------------------------------------------

namespace {

// Walks the whole list, so the cost over all avatars grows with the square of their number.
// Nothing here tests IsDummy or whether an avatar is active, so such entities count as neighbours
// too.
Neighbours GatherNeighbours(const FlockEntity& self, glm::vec3 position) {
    Neighbours sums;
    const float radius = FlockEntity::mRadiusDistance;
    for (const FlockEntity* other : FlockEntity::Entities()) {
        if (other->ID() == self.ID()) continue;
        const engine::Node* avatar = other->Avatar();
        if (!avatar) continue;
        const glm::vec3 at = avatar->Position();
        glm::vec3 toOther = at - position;
        if (glm::dot(toOther, toOther) >= radius * radius) continue;
        sums.cohesion += at;
        sums.alignment += avatar->Forward();
        ++sums.count;
        const float length = glm::length(toOther);
        if (length < radius) {
            // Two companions on one point part in a random direction rather than not at all.
            if (length < Mathf::Epsilon) toOther = engine::Random::InsideUnitSphere();
            // The weight falls linearly to zero at the radius: with a radius of 4, a neighbour 1
            // away weighs 3 and one 3.5 away weighs 0.5.
            sums.separation += UnitDirection(toOther) * (radius - length);
            ++sums.separationCount;
        }
    }
    return sums;
}

// Each mean is cut to a direction before it is weighted, so the three weights set the balance,
// whatever the number or distance of the neighbours. For one neighbour toward +Z, with a
// separation weight of 2 and a cohesion weight of 1, the two add up to 1 toward -Z, and the
// alignment comes on top.
glm::vec3 FlockingTerm(const FlockEntity& self, const Neighbours& sums, glm::vec3 position) {
    if (sums.count == 0) return glm::vec3(0.0f);
    glm::vec3 separation(0.0f);
    if (sums.separationCount > 0) separation = -(sums.separation / static_cast<float>(sums.separationCount));
    const glm::vec3 alignment = sums.alignment / static_cast<float>(sums.count);
    const glm::vec3 cohesion = sums.cohesion / static_cast<float>(sums.count) - position;
    return UnitDirection(separation) * self.separationWeight + UnitDirection(cohesion) * self.cohesionWeight +
           UnitDirection(alignment) * self.alignmentWeight;
}

}  // namespace

glm::vec3 FlockEntity::flockingVelocity() const {
    const glm::vec3 position = _avatar->Position();
    return FlockingTerm(*this, GatherNeighbours(*this, position), position);
}

// Turns +Z by three angles read from noise that changes smoothly with time, so the direction
// drifts and does not jump. A noise value of 0.5 means no turn; 0.75 with a wanderScope of 200
// gives an angle of 50.
glm::vec3 FlockEntity::GetWanderVector() const {
    const engine::Node* avatar = _avatar.Get();
    const int identity = WanderIdentity(avatar ? avatar->InstanceId() : GetNode()->InstanceId());
    float seed = static_cast<float>(identity) * 0.001f;
    // Identity 613 gives 0.613 and squared about 0.376; the largest, 8191, ends near 67.1.
    seed *= seed;
    const float t = GameHelper::GameTime() * wanderIntensity;
    const float w1 = Mathf::GradientNoise(t, seed);
    // The three samples lie one seed apart on the same noise row, which is what makes the angles
    // differ; a seed of zero gives all three the same.
    const float w2 = Mathf::GradientNoise(seed + t, seed);
    const float w3 = Mathf::GradientNoise(2.0f * seed + t, seed);
    const glm::vec3 angles((w1 - 0.5f) * wanderScope, (w2 - 0.5f) * wanderScope, (w3 - 0.5f) * wanderScope);
    return Quat::Euler(angles) * kForward;
}

// The reach starts at the avatar's centre, so bodyRadius is added to keep the distance clear in
// front of the body: a radius of 0.3 and a distance of 1 test 1.3. It is a single ray, not a sweep
// of the whole body.
bool FlockEntity::isFree(glm::vec3 direction, float distance) const {
    return !Physics::Raycast(_avatar->Position(), direction, bodyRadius + distance,
                             Mask(Layers::Get().ObstacleLayerMasks), QueryTriggers::Ignore);
}

// Returns the wish itself when its way is free, else the same speed along the first free sensor,
// and the unchanged wish when no sensor is free. Both blocked cases set _isAvoiding, which only a
// later free test clears.
glm::vec3 FlockEntity::avoidObstacles(glm::vec3 velocity) {
    const float speed = glm::length(velocity);
    // Looks ahead at least as far as the wish would travel in this frame: a speed of 30 at a dt of
    // 0.1 raises a sensor distance of 2 to 3.
    const float distance = std::max(obstacleSenserDistance, speed * GameHelper::deltaTime());
    if (isFree(velocity, distance)) {
        _isAvoiding = false;
        return velocity;
    }
    // The sensors turn with the wish; the search starts at the sensor that found the way last time and
    // skips those already found blocked in this search.
    const glm::quat look = Quat::LookRotation(velocity, kUp);
    bool found = false;
    for (int i = 0; i < kSensorCount; ++i) {
        // With six sensors and sensorIdx at 2 the order is 2, 3, 4, 5, 0, 1, so a way that worked
        // is tried again first and the avatar does not swing between two openings.
        const int j = (i + sensorIdx) % kSensorCount;
        if (sensorStatus[static_cast<size_t>(j)]) continue;
        const glm::vec3 direction = look * sensors[static_cast<size_t>(j)];
        if (isFree(direction, distance)) {
            velocity = direction * speed;
            sensorIdx = j;
            found = true;
            break;
        }
        sensorStatus[static_cast<size_t>(j)] = true;
    }
    // The marks outlast a successful search, so later calls pass over those sensors too, until a
    // search finds no way and clears them all for the next one.
    if (!found) sensorStatus.fill(false);
    _isAvoiding = true;
    return velocity;
}

// The bands are tested from the outside in, which counts on fellowRadius > maxRadius > minRadius.
// A fellowSpeed of 8 gives 8, 4 and 2, and then a flat 1 near the anchor. It measures to the
// anchorPosition that Update stored, so that has to be set first.
float FlockEntity::moveSpeed() const {
    const float distance = glm::distance(_avatar->Position(), anchorPosition);
    if (distance > fellowRadius) return fellowSpeed;
    if (distance > maxRadius || _isCloseToTarget) return fellowSpeed * 0.5f;
    if (distance > minRadius) return fellowSpeed * 0.25f;
    return 1.0f;
}

// Averages one push per overlapped obstacle, each away from its closest point and as long as the
// overlap is deep: a bodyRadius of 0.5 and a point 0.2 away give 0.3. Update takes the result as
// the wish after the speed scaling, so it is not multiplied by moveSpeed.
glm::vec3 FlockEntity::farawayObstacles() const {
    const glm::vec3 position = _avatar->Position();
    const int count = Physics::OverlapSphereNonAlloc(
        position, bodyRadius, hits, Mask(Layers::Get().ObstacleLayerMasks), QueryTriggers::Ignore);
    if (count == 0) return glm::vec3(0.0f);
    glm::vec3 push(0.0f);
    for (int i = 0; i < count; ++i) {
        const glm::vec3 away = position - hits[static_cast<size_t>(i)]->ClosestPoint(position);
        push += UnitDirection(away) * (bodyRadius - glm::length(away));
    }
    return push / static_cast<float>(count);
}

// Joins the flock term, or a wander with a free way when no neighbour is near, with a pull toward
// the anchor that depends on the distance. It only computes a vector: the avatar and the avoiding
// flag stay as they are.
glm::vec3 FlockEntity::FlockingBehaviour() {
    const engine::Node* avatar = _avatar.Get();
    if (!avatar) return glm::vec3(0.0f);
    const glm::vec3 position = avatar->Position();
    const Neighbours sums = GatherNeighbours(*this, position);
    glm::vec3 term = FlockingTerm(*this, sums, position);
    if (sums.count == 0) {
        const glm::vec3 wander = GetWanderVector();
        term = isFree(wander, kWanderReach) ? wander : glm::vec3(0.0f);
    }
    glm::vec3 result = term;
    if (!_isCloseToTarget) {
        // Worked out afresh, so the result does not rest on Update having stored anchorPosition.
        const glm::vec3 toAnchor = anchor() - position;
        const float distance = glm::length(toAnchor);
        // In the two outer bands the pull has a fixed size and the flock term is raised to keep a
        // say. Between minRadius and maxRadius it grows with the offset: a constraintWeight of 2
        // at a distance of 3 pulls with 6. Nearer than that there is no pull.
        if (distance > fellowRadius)
            result = UnitDirection(toAnchor) * fellowSpeed + term * 3.0f;
        else if (distance > maxRadius)
            result = UnitDirection(toAnchor) * constraintWeight + term * 2.0f;
        else if (distance > minRadius)
            result = toAnchor * constraintWeight + term;
    } else if (const game::Actor* owner = _owner.Get(); owner && owner->Motor()) {
        result += UnitDirection(owner->Motor()->AimTarget() - position) * closetTargetWeight;
    }
    // Every collider is a primitive, so the closest point is exact (no bounding-box stand-in is needed);
    // the push of each overlap is held to 0..bodyRadius.
    if (!_isAvoiding && !_isCloseToTarget && glm::dot(result, result) <= 0.25f) {
        // Reached only with a result no longer than 0.5 (0.25 squared), so a clear wish is not
        // disturbed by the push.
        const int count = Physics::OverlapSphereNonAlloc(
            position, bodyRadius, hits, Mask(Layers::Get().ObstacleLayerMasks), QueryTriggers::Ignore);
        if (count > 0) {
            glm::vec3 push(0.0f);
            for (int i = 0; i < count; ++i) {
                const glm::vec3 away = position - hits[static_cast<size_t>(i)]->ClosestPoint(position);
                push += UnitDirection(away) * std::clamp(bodyRadius - glm::length(away), 0.0f, bodyRadius);
            }
            result += push / static_cast<float>(count);
        }
    }
    return result;
}

}  // namespace game
