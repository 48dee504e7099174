// The character IK: the head (and, while aiming a gun, the chest) looks at the aim target, and the feet
// of a grounded, slowly moving character are set on the ground found below them, so steps and slopes
// do not leave a foot in the air or in the floor. The late update computes the goals (only for a
// character some camera sees); the animator's IK pass places them.
#include <algorithm>
#include <cmath>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/Physics.h"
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
            engine::RaycastHit hits[4];
            const int count = engine::Physics::RaycastNonAlloc(animated + kUp * kFootProbeUp, -kUp, hits,
                                                               kFootProbeUp + kFootProbeDown, mask,
                                                               engine::QueryTriggers::Ignore);
            for (int h = 0; h < count; ++h) {
                const engine::Node* hit = hits[h].GetNode();
                if (hit && (hit == node || hit->IsChildOf(*node))) continue;
                // The animated foot keeps its height above the root; the root's ground becomes the ground
                // under the foot.
                const glm::vec3 target = animated + kUp * (hits[h].point.y - rootHeight);
                if (!engine::IsFinite(target)) break;
                _ik.foot[i] = target;
                _ik.footWeight[i] = _ikFootWeight;
                break;
            }
        }
    }
    _ik.active = _ik.look || _ik.feet;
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
