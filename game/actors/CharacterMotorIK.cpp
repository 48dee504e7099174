// The character IK: the head (and, while aiming a gun, the chest) looks at the aim target, and the feet
// of a grounded, slowly moving character are set on the ground found below them, so steps and slopes
// do not leave a foot in the air or in the floor. The late update computes the goals (only for a
// character some camera sees); the animator's IK pass places them.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/Layers.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
/// How far above and below an animated foot the ground is looked for.
constexpr float kFootProbeUp = 0.5f;
constexpr float kFootProbeDown = 0.6f;

}  // namespace

void CharacterMotor::setupIK() {
    _ik = IKTargets{};
    _ikLookWeight = 0.0f;
    _ikFootWeight = 0.0f;
}

void CharacterMotor::updateIK() {
    _ik.active = false;
    if (!IK.Enabled || !animator_ || !animator_->IsHuman()) return;
    const float dt = engine::Time::DeltaTime();
    engine::Node* node = GetNode();

    // Look-at: eased in while alive with a target, out otherwise; a character whose aim IK poses the
    // upper body leaves head and spine to it.
    const bool look = !HasExternalAimIK && IsAlive && _hasAimTarget && !_isRolling && !_isClimbing;
    _ikLookWeight = Mathf::ExpEase(_ikLookWeight, look ? 1.0f : 0.0f, 6.0f, dt);
    _ik.look = _ikLookWeight > 1e-3f && engine::IsFinite(_aimTarget);
    _ik.lookAt = _aimTarget;
    _ik.lookWeight = _ikLookWeight;
    _ik.lookBodyWeight = IsAimingGun() ? 0.3f : 0.0f;

    // Feet: only while standing or walking on the ground.
    const bool plant = IsAlive && _isGrounded && !_isFalling && !_isJumping && !_isRolling && !_isClimbing &&
                       _movementInput <= 0.5f;
    _ikFootWeight = Mathf::ExpEase(_ikFootWeight, plant ? 1.0f : 0.0f, 8.0f, dt);
    _ik.feet = _ikFootWeight > 1e-3f;
    if (_ik.feet) {
        const uint32_t mask = static_cast<uint32_t>(Layers::Get().SceneLayerMasks);
        const float rootHeight = node->Position().y;
        engine::Node* feet[2] = {_leftFoot.Get(), _rightFoot.Get()};
        for (int i = 0; i < 2; ++i) {
            _ik.footWeight[i] = 0.0f;
            if (!feet[i] || feet[i] == node) continue;
            const glm::vec3 animated = feet[i]->Position();
            float ground = 0.0f;
            if (!footGround(i, animated + kUp * kFootProbeUp, mask, ground)) continue;
            // The animated foot keeps its height above the root; the root's ground becomes the ground
            // under the foot.
            const glm::vec3 target = animated + kUp * (ground - rootHeight);
            if (!engine::IsFinite(target)) continue;
            _ik.foot[i] = target;
            _ik.footWeight[i] = _ikFootWeight;
        }
    }
    _ik.active = _ik.look || _ik.feet;
}

bool CharacterMotor::footGround(int foot, glm::vec3 origin, uint32_t mask, float& height) {
    engine::Node* node = GetNode();
    constexpr float reach = kFootProbeUp + kFootProbeDown;
    const uint64_t scenery = engine::Physics::StaticCollidersVersion();
    FootProbe& probe = _footProbe[foot];
    // A foot that stands still in unchanged scenery, with nothing moving along its ray, is answered from
    // the last cast (what the ray met, or that it met nothing).
    if (probe.valid && probe.origin == origin && probe.mask == mask && probe.scenery == scenery &&
        (!probe.collider || ((mask >> probe.collider->GetNode()->Layer()) & 1u)) &&
        !engine::Physics::AnyMovingColliderIn(origin - kUp * reach, origin, mask,
                                              engine::QueryTriggers::Ignore, node)) {
        height = probe.groundHeight;
        return probe.collider != nullptr;
    }
    engine::RaycastHit hits[4];
    const int count =
        engine::Physics::RaycastNonAlloc(origin, -kUp, hits, reach, mask, engine::QueryTriggers::Ignore);
    const engine::RaycastHit* ground = nullptr;
    for (int h = 0; h < count; ++h) {
        const engine::Node* hit = hits[h].GetNode();
        if (hit && (hit == node || hit->IsChildOf(*node))) continue;
        ground = &hits[h];
        break;
    }
    // Kept only when the answer came from static colliders alone: a ray that met nothing, or whose first
    // hit past the character's own colliders is static (a full buffer of the character's own hits says
    // nothing of what lies beyond them).
    const bool full = count == static_cast<int>(std::size(hits)) && !ground;
    probe.valid = !full && (!ground || (ground->collider && !ground->collider->AttachedRigidbody()));
    probe.origin = origin;
    probe.mask = mask;
    probe.scenery = scenery;
    probe.collider = ground ? ground->collider : nullptr;
    probe.groundHeight = ground ? ground->point.y : 0.0f;
    if (!ground) return false;
    height = ground->point.y;
    return true;
}

void CharacterMotor::OnAnimatorIK(int layerIndex) {
    if (layerIndex != 0 || !_ik.active || !animator_) return;
    if (_ik.look) {
        animator_->SetLookAtPosition(_ik.lookAt);
        animator_->SetLookAtWeight(_ik.lookWeight, _ik.lookBodyWeight, 1.0f);
    }
    if (_ik.feet) {
        const engine::AvatarIKGoal goals[2] = {engine::AvatarIKGoal::LeftFoot,
                                               engine::AvatarIKGoal::RightFoot};
        for (int i = 0; i < 2; ++i) {
            if (_ik.footWeight[i] <= 0.0f) continue;
            animator_->SetIKPosition(goals[i], _ik.foot[i]);
            animator_->SetIKPositionWeight(goals[i], _ik.footWeight[i]);
        }
    }
}

void CharacterMotor::OnAnimatorMove() {
    if (!animator_) return;
    _rootMotionDelta = animator_->DeltaPosition();
    _rootRotationDelta = animator_->DeltaRotation();
}

}  // namespace game
