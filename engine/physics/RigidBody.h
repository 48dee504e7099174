#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "engine/scene/Component.h"

namespace engine {

class Collider;
class PhysicsWorld;

/// How a force or torque is applied.
enum class ForceMode {
    /// A continuous force (mass-dependent), applied over the next physics step.
    Force = 0,
    /// A continuous acceleration (mass-independent), applied over the next physics step.
    Acceleration = 1,
    /// An instant change of momentum (mass-dependent).
    Impulse = 2,
    /// An instant change of velocity (mass-independent).
    VelocityChange = 3,
};

/// Axes a rigid body may not move along or turn about (world axes), as a bit mask.
enum RigidbodyConstraints : unsigned {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

/// Makes its node a simulated body: gravity, forces, collisions, and the node's transform written back
/// after each physics step. The first enabled collider on the same node gives the body its shape. A
/// kinematic body is moved only by its node or MovePosition/MoveRotation and pushes dynamic bodies.
/// Angular velocities are in radians per second. Setters and forces refuse NaN and infinite values (the
/// old value stays; builds with checks warn once per body and field), and a step whose result is not finite
/// leaves the node as it was and the body at rest there.
///
/// Fields in template files: "mass" (1), "drag" (0), "angularDrag" (0.05), "useGravity" (true),
/// "isKinematic" (false), "constraints" (a RigidbodyConstraints mask, 0), "centerOfMass" (when absent, the
/// shape's centre).
class RigidBody : public ComponentOf<RigidBody> {
public:
    RigidBody();
    ~RigidBody() override;
    /// Copies the configuration and velocities, not the physics-world state.
    RigidBody(const RigidBody& other);

    /// The fastest a body moves, in metres per second: faster velocities (set, added or gained in a step)
    /// are shortened to it.
    static constexpr float kMaxSpeed = 1e4f;

    /// Mass in kilograms.
    float Mass() const { return mass_; }
    /// Sets the mass (at least 1e-7).
    void SetMass(float mass);
    /// Linear drag: the velocity shrinks by 1 / (1 + drag x step) each step.
    float Drag() const { return drag_; }
    /// Sets the linear drag (0 or more).
    void SetDrag(float drag);
    /// Angular drag, as Drag for the angular velocity.
    float AngularDrag() const { return angularDrag_; }
    /// Sets the angular drag (0 or more).
    void SetAngularDrag(float drag);
    /// True when gravity pulls the body.
    bool UseGravity() const { return useGravity_; }
    /// Switches gravity for this body.
    void SetUseGravity(bool use);
    /// True when the body is moved only by its node (or MovePosition) and not by the simulation.
    bool IsKinematic() const { return kinematic_; }
    /// Makes the body kinematic or dynamic; a body turning dynamic starts at rest.
    void SetIsKinematic(bool kinematic);
    /// The frozen axes (RigidbodyConstraints mask).
    unsigned Constraints() const { return constraints_; }
    /// Freezes axes.
    void SetConstraints(unsigned constraints);
    /// True when every rotation axis is frozen.
    bool FreezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
    /// Freezes or frees every rotation axis.
    void SetFreezeRotation(bool freeze);

    /// Linear velocity, world space.
    glm::vec3 Velocity() const;
    /// Sets the linear velocity (wakes the body; at most kMaxSpeed).
    void SetVelocity(glm::vec3 velocity);
    /// Angular velocity, world space, radians per second.
    glm::vec3 AngularVelocity() const;
    /// Sets the angular velocity (wakes the body).
    void SetAngularVelocity(glm::vec3 velocity);
    /// Centre of mass in the node's local space (by default the shape's centre).
    glm::vec3 CenterOfMass() const;
    /// Places the centre of mass (local space).
    void SetCenterOfMass(glm::vec3 center);
    /// Returns the centre of mass to the shape's centre.
    void ResetCenterOfMass();
    /// Centre of mass in world space.
    glm::vec3 WorldCenterOfMass() const;
    /// The body's world position (its node's).
    glm::vec3 Position() const;
    /// The body's world rotation (its node's).
    glm::quat Rotation() const;

    /// Adds a force at the centre of mass (world space).
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    /// Adds a force given in the body's local axes.
    void AddRelativeForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    /// Adds a torque (world space).
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    /// Adds a torque given in the body's local axes.
    void AddRelativeTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    /// Adds a force at a world point (also turns the body).
    void AddForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode = ForceMode::Force);
    /// A blast at position: within radius of the collider's nearest point the body is pushed away from
    /// the blast (seen from upwardsModifier below it) with the force falling off linearly to 0 at the
    /// radius (a radius of 0 or less: no fall-off and no reach limit), applied at that nearest point.
    void AddExplosionForce(float force, glm::vec3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    /// Velocity of a world point moving with the body.
    glm::vec3 GetPointVelocity(glm::vec3 worldPoint) const;
    /// Moves the body to a world position in the next physics step (kinematic bodies sweep there and
    /// push what is in the way).
    void MovePosition(glm::vec3 position);
    /// Turns the body to a world rotation in the next physics step.
    void MoveRotation(glm::quat rotation);
    /// Puts the body to sleep until something touches or wakes it.
    void Sleep();
    /// Wakes the body.
    void WakeUp();
    /// True while the body sleeps.
    bool IsSleeping() const;

    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    struct Impl;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    unsigned constraints_ = kFreezeNone;
    std::optional<glm::vec3> centerOfMass_;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
