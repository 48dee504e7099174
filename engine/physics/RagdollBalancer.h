#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/physics/ActiveRagdoll.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

/// Tells whether the ActiveRagdoll on its node stands, and lets it fall when it is pushed too hard.
///
/// Each physics step it measures the balance velocity: the velocity of the puppet's root body minus the
/// velocity the pose drive asked of it for the step last simulated, that is what pushes, hits and contacts
/// gave the root (disconnected: its whole velocity; not ragdolled: zero). Standing on a connected puppet, a
/// balance speed above BalanceVelocityThreshold loses the balance: the balancer still reads standing, with
/// that velocity (kept until the fall), for the rest of the frame (so game code running after the physics
/// sees the push), and at the first physics step of a later frame it falls: IsStanding turns false and the
/// ragdoll is disconnected. Fallen, it stands again by itself once the ragdoll is connected and ragdolled,
/// the balance speed is at or below the threshold and the root body is within StandDistance of its animated
/// node. Nothing is judged while the ragdoll is disconnected or not ragdolled: the flag stays as it is.
/// SetStanding overrides the judgement (and drops a pending fall); set false on a connected, calm puppet
/// near its pose, the balancer stands again at its next step.
///
/// The ragdoll is the ActiveRagdoll on the same node, found before the balancer's first step (a warning
/// when there is none; the balancer then does nothing).
///
/// Fields in template files: "isStanding" (true), "balanceVelocityThreshold" (2 units per second),
/// "standDistance" (0.1).
class RagdollBalancer : public ComponentOf<RagdollBalancer> {
public:
    RagdollBalancer() = default;
    RagdollBalancer(const RagdollBalancer& other) = default;
    ~RagdollBalancer() override;

    /// True while the puppet stands on its balance.
    bool IsStanding() const { return standing_; }
    /// Says the puppet stands or not (a pending fall is dropped).
    void SetStanding(bool standing);
    /// The root body's velocity beyond what the pose drive asked of it, as of the latest physics step (while
    /// a fall is pending: the one that lost the balance).
    glm::vec3 BalanceVelocity() const { return balanceVelocity_; }
    /// Balance speed above which a standing puppet falls, units per second.
    float BalanceVelocityThreshold() const { return threshold_; }
    /// Sets the threshold (0 or more).
    void SetBalanceVelocityThreshold(float threshold);
    /// Farthest the root body may be from its animated node for a fallen puppet to stand again.
    float StandDistance() const { return standDistance_; }
    /// Sets the stand distance (0 or more).
    void SetStandDistance(float distance);
    /// The ragdoll judged (null before the balancer's first step or when its node has none).
    ActiveRagdoll* Ragdoll() const;

    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);
    void Start() override;
    void FixedUpdate() override;

private:
    Handle<ActiveRagdoll> ragdoll_;
    bool standing_ = true;
    float threshold_ = 2.0f;
    float standDistance_ = 0.1f;
    glm::vec3 balanceVelocity_{0.0f};
    /// The frame in which the balance was lost (-1: none pending).
    int64_t lostInFrame_ = -1;
};

}  // namespace engine
