/*
 * Holds an agent's settings and a copy of its run-time state, while NavWorld does the planning and
 * moving. Enabling registers the agent with the world; from then on the world, a friend class,
 * writes the path flags, position and velocity that the getters return. Requests such as
 * SetDestination and Warp go straight to the active world, whereas changed crowd settings only
 * raise paramsDirty_.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/Log.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

// Copies the settings only. Crowd index, path flags and positions keep their defaults, so the copy
// never claims the original's place in the crowd and must be registered itself.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : ComponentOf(other),
      speed_(other.speed_),
      angularSpeed_(other.angularSpeed_),
      acceleration_(other.acceleration_),
      stoppingDistance_(other.stoppingDistance_),
      radius_(other.radius_),
      height_(other.height_),
      areaMask_(other.areaMask_),
      autoBraking_(other.autoBraking_),
      updatePosition_(other.updatePosition_),
      updateRotation_(other.updateRotation_) {}

// Unregisters even if OnDisable already did, so the world keeps no pointer to a destroyed agent;
// Unregister must therefore accept an agent it no longer holds.
NavMeshAgent::~NavMeshAgent() {
    NavWorld::Unregister(*this);
    ForgetNonFinite(this);
}

namespace {
constexpr float kMax = std::numeric_limits<float>::max();
constexpr std::string_view kOwner = "NavMeshAgent";
}  // namespace

bool NavMeshAgent::SetDestination(glm::vec3 target) {
    if (!IsFinite(target)) {
        WarnNonFinite(this, kOwner, "destination");
        return false;
    }
    NavWorld* world = NavWorld::Active();
    // Both refusals return before anything is changed, so an earlier path stays in force.
    if (!world || !onNavMesh_) {
        Log::Warning("NavMeshAgent of {0}: SetDestination needs an agent placed on a navmesh", Name());
        return false;
    }
    return world->AgentSetDestination(*this, target);
}

glm::vec3 NavMeshAgent::Destination() const {
    if (hasPath_) return destination_;
    // nextPosition_ serves only an agent that has no node.
    return GetNode() ? GetNode()->Position() : nextPosition_;
}

void NavMeshAgent::ResetPath() {
    // The world drops its side first; the fields below are then reset here, so the agent reads as
    // having no path even when no world is active.
    if (NavWorld* world = NavWorld::Active()) world->AgentResetPath(*this);
    hasPath_ = false;
    pathPending_ = false;
    arrived_ = false;
    remaining_ = 0.0f;
    remainingKnown_ = true;
    pathStatus_ = NavMeshPathStatus::PathInvalid;
}

float NavMeshAgent::RemainingDistance() const {
    if (!hasPath_) return 0.0f;
    // Infinity keeps a test such as RemainingDistance() <= StoppingDistance() from passing before
    // the path is planned.
    if (pathPending_) return std::numeric_limits<float>::infinity();
    if (remainingKnown_) return remaining_;
    // Without a known value the corners are fetched again and their legs summed: legs of 3 and 4
    // give 7.
    return Path().Length();
}

// Refills the mutable path_ on each call, so the returned reference changes with the next call,
// including one made through RemainingDistance. Copy the path to keep it.
const NavMeshPath& NavMeshAgent::Path() const {
    if (NavWorld* world = NavWorld::Active()) {
        world->AgentPath(*this, path_);
    } else {
        path_.ClearCorners();
    }
    return path_;
}

bool NavMeshAgent::Warp(glm::vec3 position) {
    if (!IsFinite(position)) {
        WarnNonFinite(this, kOwner, "warp");
        return false;
    }
    NavWorld* world = NavWorld::Active();
    // Unlike SetDestination this does not ask for onNavMesh_, so an agent that is off the mesh can
    // still be warped.
    return world && world->AgentWarp(*this, position);
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    // Stopping distance and turn speed do not raise paramsDirty_, unlike speed, acceleration,
    // radius, height and area mask.
    StoreFinite(stoppingDistance_, distance, 0.0f, kMax, this, kOwner, "stoppingDistance");
}

void NavMeshAgent::SetSpeed(float speed) {
    if (StoreFinite(speed_, speed, 0.0f, MaxSpeed, this, kOwner, "speed")) ParamsChanged();
}

void NavMeshAgent::SetAngularSpeed(float speed) {
    StoreFinite(angularSpeed_, speed, 0.0f, kMax, this, kOwner, "angularSpeed");
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    if (StoreFinite(acceleration_, acceleration, 0.0f, MaxSpeed, this, kOwner, "acceleration"))
        ParamsChanged();
}

void NavMeshAgent::SetRadius(float radius) {
    if (StoreFinite(radius_, radius, 1e-3f, kMax, this, kOwner, "radius")) ParamsChanged();
}

void NavMeshAgent::SetHeight(float height) {
    if (StoreFinite(height_, height, 1e-3f, kMax, this, kOwner, "height")) ParamsChanged();
}

void NavMeshAgent::SetAreaMask(int mask) {
    // Any bit pattern is accepted; areas 0 and 2 together are 1 + 4 = 5.
    areaMask_ = mask;
    ParamsChanged();
}

void NavMeshAgent::SetVelocity(glm::vec3 velocity) {
    if (!IsFinite(velocity)) {
        WarnNonFinite(this, kOwner, "velocity");
        return;
    }
    // Measured in double: the length of a vector of huge finite parts overflows a float.
    const double length = glm::length(glm::dvec3(velocity));
    // Keeps the direction: (3e6, 0, 4e6) has length 5e6, so it is scaled by 0.2 to (6e5, 0, 8e5).
    // The length exceeds MaxSpeed here, so the division is never by zero.
    if (length > MaxSpeed) velocity = glm::vec3(glm::dvec3(velocity) * (MaxSpeed / length));
    // Stored even without a world, so Velocity() returns it at once.
    velocity_ = velocity;
    if (NavWorld* world = NavWorld::Active()) world->AgentSetVelocity(*this, velocity);
}

void NavMeshAgent::SetNextPosition(glm::vec3 position) {
    if (!IsFinite(position)) {
        WarnNonFinite(this, kOwner, "nextPosition");
        return;
    }
    // nextPosition_ is not written here, since the world decides where on the mesh the agent ends
    // up; without a world the call does nothing.
    if (NavWorld* world = NavWorld::Active()) world->AgentSetNextPosition(*this, position);
}

void NavMeshAgent::ParamsChanged() {
    paramsDirty_ = true;
}

void NavMeshAgent::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "speed", speed_);
    FieldReader::Read(fields, "angularSpeed", angularSpeed_);
    FieldReader::Read(fields, "acceleration", acceleration_);
    FieldReader::Read(fields, "stoppingDistance", stoppingDistance_);
    FieldReader::Read(fields, "autoBraking", autoBraking_);
    FieldReader::Read(fields, "radius", radius_);
    FieldReader::Read(fields, "height", height_);
    FieldReader::Read(fields, "areaMask", areaMask_);
    FieldReader::Read(fields, "updatePosition", updatePosition_);
    FieldReader::Read(fields, "updateRotation", updateRotation_);
    // The values were read straight into the fields, past the setters. Passing each one through
    // its own setter applies the same limits as a call from code and marks the crowd settings as
    // changed.
    SetSpeed(speed_);
    SetAngularSpeed(angularSpeed_);
    SetAcceleration(acceleration_);
    SetStoppingDistance(stoppingDistance_);
    SetRadius(radius_);
    SetHeight(height_);
}

void NavMeshAgent::OnEnable() {
    NavWorld::Register(*this);
}

void NavMeshAgent::OnDisable() {
    NavWorld::Unregister(*this);
}

}  // namespace engine
