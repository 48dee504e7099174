#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

/// One body of a puppet and the node of the animated skeleton it follows.
struct RagdollBone {
    /// The puppet's body (a dynamic RigidBody, usually held to its neighbours by joints).
    Handle<RigidBody> body;
    /// The animated node whose world pose the body takes while the ragdoll is connected.
    Handle<Node> target;
};

/// A physical puppet that follows an animated skeleton. Each bone pairs a body of the puppet with a node
/// of the skeleton. While the ragdoll is ragdolled and connected, every physics step drives each dynamic
/// body toward its target's world pose: the body is given the velocity that covers PinWeight of the gap
/// within the step (at most MaxPinSpeed, MaxPinAngularSpeed for the turn), gravity allowed for, so with
/// the default weight of 1 the puppet takes the animated pose one step later. Pushes and contacts move
/// it off for a step; the difference is what the RagdollBalancer reads. Disconnected, nothing drives the
/// bodies: they fall and tumble, held together only by their joints. Reconnected, the drive pulls them
/// back. Not ragdolled, the bodies are kinematic and are carried onto the animated pose each step (they
/// still push what they meet). When the ragdoll wakes (and at each enable) the bodies are made dynamic
/// or kinematic as IsRagdolled says; a disabled ragdoll drives nothing.
///
/// Limits: the bodies' nodes should stand where their targets stand when the puppet is built (the drive
/// matches node poses, and joint anchors that disagree with the skeleton fight it). The puppet's pose is
/// not written back onto the skeleton: renderers that should show the physical body belong on the
/// puppet's nodes. Bodies below a node that game code moves are carried along with it (the physics
/// world takes a node moved by code for a teleport), which also holds for a disconnected puppet.
///
/// Fields in template files: "isRagdolled" (true), "isConnected" (true), "rootBody" (the root's body by
/// a node path; absent or "": the first bone's body), "bones" (a list of {"body": path of a node with a
/// RigidBody, "target": path of the animated node}), "pinWeight" (1, 0..1), "maxPinSpeed" (10 units per
/// second), "maxPinAngularSpeed" (720 degrees per second).
class ActiveRagdoll : public ComponentOf<ActiveRagdoll> {
public:
    ActiveRagdoll() = default;
    ActiveRagdoll(const ActiveRagdoll& other) = default;
    ~ActiveRagdoll() override;

    /// True while the puppet is physical (its bodies dynamic); false: kinematic on the animated pose.
    bool IsRagdolled() const { return ragdolled_; }
    /// Makes the puppet physical or not: every bone's body turns dynamic (starting at rest) or kinematic.
    void SetRagdolled(bool ragdolled);
    /// True while the puppet's bodies are driven toward the animated pose.
    bool IsConnected() const { return connected_; }
    /// Connects the puppet to the animated pose or lets it go (it falls, held by its joints).
    void SetConnected(bool connected) { connected_ = connected; }

    /// The puppet's root body: the one set, else the first bone's (null without bones).
    RigidBody* RootBody() const;
    /// Sets the root body (null: the first bone's).
    void SetRootBody(RigidBody* body) { rootBody_ = body; }

    /// Pairs a body with the animated node it follows (an already listed body takes the new target).
    void AddBone(RigidBody* body, Node* target);
    /// Removes every bone.
    void ClearBones() { bones_.clear(); }
    /// The bones, in the order they were listed.
    const std::vector<RagdollBone>& Bones() const { return bones_; }
    /// The animated node a puppet node follows: the target of the bone whose body is on that node (null
    /// when no bone's body is).
    Node* GetAnimatedNode(const Node* ragdollNode) const;

    /// Share of the gap to the animated pose each step covers while connected (0..1).
    float PinWeight() const { return pinWeight_; }
    /// Sets the pin weight (clamped to 0..1).
    void SetPinWeight(float weight);
    /// Fastest a body is driven toward its target, units per second.
    float MaxPinSpeed() const { return maxPinSpeed_; }
    /// Sets the fastest drive (0 or more).
    void SetMaxPinSpeed(float speed);
    /// Fastest a body is turned toward its target, degrees per second.
    float MaxPinAngularSpeed() const { return maxPinAngularSpeed_; }
    /// Sets the fastest turn (0 or more).
    void SetMaxPinAngularSpeed(float degreesPerSecond);

    /// The velocity the drive asked of the root body for the physics step last simulated (zero when that
    /// step did not drive it). The root's velocity minus this is what pushes and contacts gave it.
    glm::vec3 RootPinVelocity() const;

    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void FixedUpdate() override;

private:
    /// The drive of one dynamic body toward a pose for a step; returns the velocity asked of it.
    glm::vec3 Pin(RigidBody& body, glm::vec3 position, glm::quat rotation, glm::vec3 gravity,
                  float step) const;
    /// Applies IsRagdolled to every bone's body.
    void ApplyRagdolled();

    std::vector<RagdollBone> bones_;
    Handle<RigidBody> rootBody_;
    bool ragdolled_ = true;
    bool connected_ = true;
    float pinWeight_ = 1.0f;
    float maxPinSpeed_ = 10.0f;
    float maxPinAngularSpeed_ = 720.0f;
    /// The root's drive velocity of the two latest steps it ran in, latest first, with their physics step
    /// numbers: inside a step the drive just set is not simulated yet, the one before is what shows.
    glm::vec3 pins_[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};
    int64_t pinSteps_[2] = {-1, -1};
};

}  // namespace engine
