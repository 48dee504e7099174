/*
 * Fits a ragdolled character to the ground: it sets the root node's height from the ground under
 * the physical body, plants the animated feet there, and moves the character between fainting,
 * getting up and acting. OnAnimatorIK leaves one ground result per foot, FixedUpdate combines them
 * with a ray of its own and counts _groundTime, and LateUpdate waits on that time before a get-up.
 * The rays share HitGround and its hitResult, so a caller reads the hit before the next cast.
 * OnEnable has to run first, because the other methods work through the components it looks up.
 */
#include "game/actors/ActorRagdollAndIK.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Quat;

// One buffer for all characters, overwritten by each cast; HitGround copies the chosen hit out
// before it returns.
std::array<engine::RaycastHit, ActorRagdollAndIK::HitCapacity> ActorRagdollAndIK::hitResults;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

}  // namespace

void ActorRagdollAndIK::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "_footOffset", _footOffset);
    FieldReader::Read(fields, "_footUpperLimit", _footUpperLimit);
    FieldReader::Read(fields, "_footLowerLimit", _footLowerLimit);
    FieldReader::Read(fields, "_footWeightDistance", _footWeightDistance);
    FieldReader::Read(fields, "_upDownVelocity", _upDownVelocity);
    FieldReader::Read(fields, "IsCheckGround", IsCheckGround);
    // A negative limit would put the root above its highest contact, and a negative speed would
    // drive it away from its target. _footOffset and _footLowerLimit may be negative, so they stay
    // unbounded.
    _footUpperLimit = std::max(_footUpperLimit, 0.0f);
    _footWeightDistance = std::max(_footWeightDistance, 0.0f);
    _upDownVelocity = std::max(_upDownVelocity, 0.0f);
}

void ActorRagdollAndIK::OnEnable() {
    // Old hits would count as ground contact in FixedUpdate until the next OnAnimatorIK.
    _leftFootHit = FootHitResult{};
    _rightFootHit = FootHitResult{};
    _animator = GetComponent<engine::Animator>();
    _ragdoll = GetComponent<engine::ActiveRagdoll>();
    _balancer = GetComponent<engine::RagdollBalancer>();
    actor = GetComponent<Actor>();
    if (engine::ActiveRagdoll* ragdoll = _ragdoll.Get()) {
        // The puppet stands inside the character's own colliders (the motor's capsule).
        const std::vector<engine::Collider*> own = GetNode()->GetComponents<engine::Collider>();
        for (const engine::RagdollBone& bone : ragdoll->Bones()) {
            if (!bone.body) continue;
            for (engine::Collider* part : bone.body->GetNode()->GetComponents<engine::Collider>()) {
                for (engine::Collider* collider : own)
                    engine::Physics::IgnoreCollision(*collider, *part, true);
            }
        }
    }
    if (!_balancer) throw std::logic_error("No balancer defined on the actor");
}

bool ActorRagdollAndIK::isSuspended() const {
    // Without a world the character counts as running.
    return GameWorld::Instance && GameWorld::Instance->IsSuspended;
}

// Once disconnected, LateUpdate reconnects the ragdoll only for a character in its faint.
void ActorRagdollAndIK::ToPuppet() {
    if (engine::ActiveRagdoll* ragdoll = _ragdoll.Get()) ragdoll->SetConnected(false);
    if (engine::RagdollBalancer* balancer = _balancer.Get()) balancer->SetStanding(false);
}

// --- faint and get-up -----------------------------------------------------------------------------------

void ActorRagdollAndIK::LateUpdate() {
    if (isSuspended()) return;
    engine::ActiveRagdoll* ragdoll = _ragdoll.Get();
    engine::RagdollBalancer* balancer = _balancer.Get();
    Actor* character = actor.Get();
    if (!ragdoll || !balancer || !character) return;
    if (ragdoll->IsConnected()) {
        if (!character->IsAlive()) {
            ragdoll->SetConnected(false);
            return;
        }
        const float speed = glm::length(balancer->BalanceVelocity());
        // Tested before the end of the get-up, so a hard enough push while rising leads to a faint
        // instead of action.
        if (balancer->IsStanding() && ragdoll->IsRagdolled() &&
            speed > balancer->BalanceVelocityThreshold()) {
            character->ToFaint();
        } else if (character->IsGetUp && balancer->IsStanding()) {
            character->ToAction();
        }
    } else if (character->IsFaint && _groundTime >= GetUpTime && ragdoll->IsRagdolled()) {
        // _groundTime grows only while disconnected and touching ground, and falling clears it, so
        // GetUpTime has to pass in unbroken contact.
        character->ToGetUp();
        ragdoll->SetConnected(true);
    }
}

// --- ground following -----------------------------------------------------------------------------------

void ActorRagdollAndIK::FixedUpdate() {
    engine::ActiveRagdoll* ragdoll = _ragdoll.Get();
    if (isSuspended() || !ragdoll || !ragdoll->IsRagdolled()) return;
    engine::RigidBody* rootBody = ragdoll->RootBody();
    if (!rootBody) return;
    const float t = engine::Time::DeltaTime();
    engine::Node* node = GetNode();
    const glm::vec3 p = node->Position();
    // The point under the physical body, level with the root.
    glm::vec3 s(0.0f);
    if (const engine::Node* animated = ragdoll->GetAnimatedNode(rootBody->GetNode())) {
        s = rootBody->GetNode()->Position() - animated->Position();
        s.y = 0.0f;
    }
    glm::vec3 q = p + s;
    if (!IsCheckGround) return;  // the root stays where it is

    // The ray runs from 0.5 above the root to 0.25 below it: with the root at 2.0 it finds ground
    // between 2.5 and 1.75.
    const bool ground = HitGround(q + glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, -0.75f, 0.0f));
    if (_leftFootHit.Success || _rightFootHit.Success || ground) {
        // The next fall starts from rest.
        _velocity = glm::vec3(0.0f);
        float lowest = std::numeric_limits<float>::infinity();
        float highest = -std::numeric_limits<float>::infinity();
        auto contact = [&](float height) {
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        };
        if (_leftFootHit.Success) contact(_leftFootHit.Position.y);
        if (_rightFootHit.Success) contact(_rightFootHit.Position.y);
        if (ground) contact(hitResult.point.y);
        // The root sits at the lowest contact until the highest is more than _footUpperLimit above
        // it. With a limit of 0.3, contacts at 0.0 and 0.2 give 0.0, while 0.0 and 0.5 give 0.2.
        const float target = std::max(lowest, highest - _footUpperLimit);
        q.y = engine::Mathf::MoveTowards(q.y, target, _upDownVelocity * t);
        _groundTime = ragdoll->IsConnected() ? 0.0f : _groundTime + t;
    } else {
        // The velocity builds up over the steps without contact, so the fall accelerates.
        _velocity += engine::Physics::Gravity() * t;
        q += _velocity * t;
        _groundTime = 0.0f;
    }
    // Taking s off again means it decides where ground is looked for without shifting the root
    // sideways.
    const glm::vec3 root = q - s;
    if (!GameHelper::IsInvaildVector(root) && root != p) node->SetPosition(root);
}

// --- foot IK --------------------------------------------------------------------------------------------

void ActorRagdollAndIK::OnAnimatorIK(int layerIndex) {
    if (layerIndex != 0) return;
    engine::ActiveRagdoll* ragdoll = _ragdoll.Get();
    if (!ragdoll || !ragdoll->IsRagdolled() || !_animator) return;
    engine::RigidBody* rootBody = ragdoll->RootBody();
    const engine::Node* animated = rootBody ? ragdoll->GetAnimatedNode(rootBody->GetNode()) : nullptr;
    if (!animated) return;
    // From the physical body to the skeleton: the feet are looked for under the body.
    const glm::vec3 k = animated->Position() - rootBody->GetNode()->Position();
    placeFoot(engine::HumanBodyBones::LeftFoot, engine::AvatarIKGoal::LeftFoot, _leftFootHit, k);
    placeFoot(engine::HumanBodyBones::RightFoot, engine::AvatarIKGoal::RightFoot, _rightFootHit, k);
}

void ActorRagdollAndIK::placeFoot(engine::HumanBodyBones bone, engine::AvatarIKGoal goal,
                                  FootHitResult& result, glm::vec3 k) {
    engine::Animator& animator = *_animator;
    const engine::Node* foot = animator.GetBoneTransform(bone);
    if (!foot) {
        result.Success = false;
        return;
    }
    // Removing k puts the foot under the physical body. With the skeleton at x 3 and the body at x
    // 5, k is -2, so a foot at x 3 is probed at x 5; adding k to the goal brings it back to 3.
    const glm::vec3 a = foot->Position() - k;
    const engine::Node* node = GetNode();
    // The height comes from the root, not the foot: a lower limit of -0.5 gives a ray 1.5 long,
    // from 1 above the root to 0.5 below it.
    result.Success = HitGround(glm::vec3(a.x, node->Position().y + 1.0f, a.z),
                               glm::vec3(0.0f, _footLowerLimit - 1.0f, 0.0f));
    if (!result.Success) return;
    const glm::vec3 h = hitResult.point;
    result.Position = h;
    const glm::quat r = Quat::FromToRotation(kUp, hitResult.normal);
    // The offset follows the ground normal; being subtracted from the hit, a negative one holds
    // the goal above the surface.
    const glm::vec3 o = r * glm::vec3(0.0f, _footOffset, 0.0f);
    const float d = h.y - (a.y + _footOffset);
    float weight = 1.0f;
    // Ground at or above the offset foot gets full weight, and the weight fades to 0 as the foot
    // lifts by _footWeightDistance. With offset -0.1, foot at 0.35 and ground at 0.1, d is -0.15,
    // so a distance of 0.3 gives 0.5. A distance of 0 skips the division.
    if (!(d > 0.0f)) {
        weight = _footWeightDistance > 0.0f
                     ? std::clamp((d + _footWeightDistance) / _footWeightDistance, 0.0f, 1.0f)
                     : (d >= 0.0f ? 1.0f : 0.0f);
    }
    animator.SetIKPosition(goal, h - o + k);
    animator.SetIKPositionWeight(goal, weight);
    // The character's own orientation tilted onto the ground (the tilt is a world turn, so it goes first).
    animator.SetIKRotation(goal, r * node->Rotation());
    animator.SetIKRotationWeight(goal, weight);
}

// --- the ground ray -------------------------------------------------------------------------------------

bool ActorRagdollAndIK::HitGround(glm::vec3 begin, glm::vec3 direction) {
    // The vector's length is the reach of the ray; a zero vector finds nothing.
    const float length = glm::length(direction);
    if (!(length > 0.0f)) return false;
    const Layers& layers = Layers::Get();
    const auto mask = static_cast<uint32_t>(layers.FireObjectsLayerMasks | layers.SceneLayerMasks);
    const int count = engine::Physics::RaycastNonAlloc(begin, direction, hitResults, length, mask,
                                                       engine::QueryTriggers::Ignore);
    const engine::Node* own = GetNode();
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = hitResults[static_cast<size_t>(i)];
        const engine::Node* hitNode = hit.GetNode();
        // The character's own colliders, on its node or below it, must not pass for ground.
        if (!hitNode || hitNode == own || hitNode->IsChildOf(*own)) continue;
        // Comparing distances finds the nearest hit whatever order the buffer is in.
        if (chosen < 0 || hit.distance < hitResults[static_cast<size_t>(chosen)].distance) chosen = i;
    }
    // A miss leaves the previous hit in hitResult, so callers must check the return value first.
    if (chosen < 0) return false;
    hitResult = hitResults[static_cast<size_t>(chosen)];
    return true;
}

}  // namespace game
