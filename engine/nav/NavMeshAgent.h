#pragma once

#include <glm/vec3.hpp>
#include <limits>
#include <nlohmann/json_fwd.hpp>

#include "engine/nav/NavMeshPath.h"
#include "engine/scene/Component.h"

namespace engine {

/// An agent walking the active navmesh: it plans a path to its destination, steers along it around the
/// other agents (within its avoidance radius) and, unless switched off, moves and turns its node. The
/// agents move once a frame after Update. An agent off the mesh, or on no mesh, reports it through
/// IsOnNavMesh and refuses destinations; it never throws. Setters and the positions and velocities read
/// back from the crowd refuse a NaN or an infinity (the old value stays; warned once per agent and field in
/// builds with checks).
/// Template fields: "speed" (3.5), "angularSpeed" (120), "acceleration" (8), "stoppingDistance" (0),
/// "autoBraking" (true), "radius" (0.5), "height" (2), "areaMask" (-1), "updatePosition" (true),
/// "updateRotation" (true).
class NavMeshAgent : public ComponentOf<NavMeshAgent> {
public:
    /// Largest speed, acceleration and set velocity (units per second, per second squared): past about
    /// 1e19 the crowd's steering squares overflow into NaN.
    static constexpr float MaxSpeed = 1e6f;

    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    /// Plans a path to the navmesh point nearest the target; false when the agent is not on a navmesh or
    /// the target is not near the mesh. The path is ready after the next agent update (PathPending).
    bool SetDestination(glm::vec3 target);
    /// The destination on the mesh (the agent's position when it has none).
    glm::vec3 Destination() const;
    /// Drops the path; the agent slows to a stop.
    void ResetPath();
    /// True from SetDestination until ResetPath (also once arrived).
    bool HasPath() const { return hasPath_; }
    /// True while the path is being planned.
    bool PathPending() const { return pathPending_; }
    /// How far the path goes (invalid when there is none or planning failed).
    NavMeshPathStatus PathStatus() const { return pathStatus_; }
    /// Distance along the path to its end; 0 without a path, infinity while pending.
    float RemainingDistance() const;
    /// The corners of the current path from the agent's position (empty without a path).
    const NavMeshPath& Path() const;

    /// Moves the agent to a point of the navmesh at once (the node too); keeps the destination. False when
    /// no navmesh point is near it.
    bool Warp(glm::vec3 position);
    /// True when the agent stands on the active navmesh.
    bool IsOnNavMesh() const { return onNavMesh_; }

    /// Distance from the destination at which the agent stops.
    float StoppingDistance() const { return stoppingDistance_; }
    /// Sets the stopping distance (at least 0).
    void SetStoppingDistance(float distance);
    /// Top speed, units per second.
    float Speed() const { return speed_; }
    /// Sets the top speed (0 to MaxSpeed).
    void SetSpeed(float speed);
    /// Turn speed, degrees per second.
    float AngularSpeed() const { return angularSpeed_; }
    /// Sets the turn speed (at least 0).
    void SetAngularSpeed(float speed);
    /// Largest change of velocity per second.
    float Acceleration() const { return acceleration_; }
    /// Sets the acceleration (0 to MaxSpeed).
    void SetAcceleration(float acceleration);
    /// Slow down so as to stop at the stopping distance.
    bool AutoBraking() const { return autoBraking_; }
    /// Switches auto-braking.
    void SetAutoBraking(bool on) { autoBraking_ = on; }
    /// The avoidance radius: other agents keep this far from its centre.
    float Radius() const { return radius_; }
    /// Sets the avoidance radius (at least 0.001). The crowd avoids with at most its largest radius
    /// (twice the surface's agentRadius, at least 0.5).
    void SetRadius(float radius);
    /// The agent's height.
    float Height() const { return height_; }
    /// Sets the height (at least 0.001).
    void SetHeight(float height);
    /// Areas the agent may walk (1 << area per area).
    int AreaMask() const { return areaMask_; }
    /// Sets the areas the agent may walk; takes effect for the next path.
    void SetAreaMask(int mask);

    /// The agent's velocity.
    glm::vec3 Velocity() const { return velocity_; }
    /// Overrides the velocity (the agent accelerates from it); a longer one than MaxSpeed is shortened.
    void SetVelocity(glm::vec3 velocity);
    /// The velocity the agent wants along its path, before avoidance and acceleration.
    glm::vec3 DesiredVelocity() const { return desiredVelocity_; }
    /// The agent's simulated position (the node's position while UpdatePosition is on).
    glm::vec3 NextPosition() const { return nextPosition_; }
    /// Moves the simulated position toward a point, staying on the mesh.
    void SetNextPosition(glm::vec3 position);
    /// Whether the agent moves its node.
    bool UpdatePosition() const { return updatePosition_; }
    /// Switches moving the node.
    void SetUpdatePosition(bool on) { updatePosition_ = on; }
    /// Whether the agent turns its node toward its motion.
    bool UpdateRotation() const { return updateRotation_; }
    /// Switches turning the node.
    void SetUpdateRotation(bool on) { updateRotation_ = on; }

    /// Reads the template fields.
    void Load(const nlohmann::json& fields);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    void ParamsChanged();

    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int areaMask_ = -1;
    bool autoBraking_ = true;
    bool updatePosition_ = true;
    bool updateRotation_ = true;

    // Run-time state, written by the navigation world.
    int crowdIndex_ = -1;
    bool paramsDirty_ = false;
    bool hasPath_ = false;
    bool pathPending_ = false;
    bool arrived_ = false;
    bool onNavMesh_ = false;
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
    glm::vec3 desiredVelocity_{0.0f};
    glm::vec3 nextPosition_{0.0f};
    glm::vec3 lastWritten_{std::numeric_limits<float>::quiet_NaN()};
    float remaining_ = 0.0f;
    bool remainingKnown_ = true;
    mutable NavMeshPath path_;
};

}  // namespace engine
