#include "engine/physics/RagdollBalancer.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/physics/ActiveRagdoll.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"

namespace engine {

RagdollBalancer::~RagdollBalancer() {
    ForgetNonFinite(this);
}

void RagdollBalancer::SetStanding(bool standing) {
    standing_ = standing;
    lostInFrame_ = -1;
}

void RagdollBalancer::SetBalanceVelocityThreshold(float threshold) {
    AssignFinite(threshold_, std::max(threshold, 0.0f), this, "RagdollBalancer", "BalanceVelocityThreshold");
}

void RagdollBalancer::SetStandDistance(float distance) {
    AssignFinite(standDistance_, std::max(distance, 0.0f), this, "RagdollBalancer", "StandDistance");
}

ActiveRagdoll* RagdollBalancer::Ragdoll() const {
    return ragdoll_.Get();
}

void RagdollBalancer::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "isStanding", standing_);
    float threshold = threshold_, distance = standDistance_;
    if (FieldReader::Read(fields, "balanceVelocityThreshold", threshold))
        SetBalanceVelocityThreshold(threshold);
    if (FieldReader::Read(fields, "standDistance", distance)) SetStandDistance(distance);
}

void RagdollBalancer::Start() {
    // At the first step rather than at wake-up, so a ragdoll added after the balancer is found too.
    ragdoll_ = GetNode()->GetComponent<ActiveRagdoll>();
    if (!ragdoll_) {
        Log::Warning("RagdollBalancer on '{}': the node has no ActiveRagdoll; the balancer does nothing",
                     GetNode()->Name());
    }
}

void RagdollBalancer::FixedUpdate() {
    ActiveRagdoll* ragdoll = ragdoll_.Get();
    if (!ragdoll) return;
    const int64_t frame = Time::FrameCount();
    if (lostInFrame_ >= 0 && frame > lostInFrame_) {
        lostInFrame_ = -1;
        standing_ = false;
        ragdoll->SetConnected(false);
    }
    RigidBody* root = ragdoll->RootBody();
    if (!root || !ragdoll->IsRagdolled() || !ragdoll->IsActiveAndEnabled()) {
        balanceVelocity_ = glm::vec3(0.0f);
        return;
    }
    // A pending fall keeps the velocity that lost the balance: in a frame of several steps the drive has
    // taken the push back out by the last one, and game code after the physics must still see it.
    if (lostInFrame_ >= 0) return;
    AssignFinite(balanceVelocity_, root->Velocity() - ragdoll->RootPinVelocity(), this, "RagdollBalancer",
                 "BalanceVelocity");
    if (!ragdoll->IsConnected()) return;
    const float speed = glm::length(balanceVelocity_);
    if (standing_) {
        if (speed > threshold_) lostInFrame_ = frame;
        return;
    }
    if (speed > threshold_) return;
    Node* target = ragdoll->GetAnimatedNode(root->GetNode());
    if (target && glm::distance(root->GetNode()->Position(), target->Position()) <= standDistance_) {
        standing_ = true;
    }
}

}  // namespace engine
