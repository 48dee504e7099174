#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Animator.h"
#include "engine/physics/ActiveRagdoll.h"
#include "engine/physics/RagdollBalancer.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// What one foot's ground ray found in the latest IK pass.
struct FootHitResult {
    /// The ray found ground.
    bool Success = false;
    /// The ground point.
    glm::vec3 Position{0.0f};
};

/// Couples a character with the engine's active ragdoll (`engine::ActiveRagdoll`, a puppet of bodies
/// following the animated skeleton while connected, and its `engine::RagdollBalancer`):
/// - after each frame's animation (the late update) a push beyond the balancer's threshold makes the
///   actor faint (`Actor::ToFaint`); the balancer then lets the puppet fall, and once the disconnected
///   body has lain on the ground for 4 seconds the actor gets up (`ToGetUp`) and the puppet is connected
///   again; standing on its balance, the actor is back in action (`ToAction`). A dead actor's puppet is
///   let go;
/// - each physics step, while the puppet is physical, the character's root follows the height of the
///   ground under the physical body (at `_upDownVelocity` units a second, at most `_footUpperLimit` below
///   the highest contact) and falls under gravity where there is none;
/// - in the animator's IK pass of the base layer, each foot is set on the ground found below it, with a
///   weight that fades to 0 over `_footWeightDistance` as the ground lies farther below the foot.
/// Ground rays skip the character's own colliders and the puppet's, and look at the scene and fire
/// layers (`Layers.FireObjectsLayerMasks | SceneLayerMasks`), triggers ignored.
///
/// It works where a template carries it with an `Actor`, a humanoid `Animator`, an `ActiveRagdoll` and a
/// `RagdollBalancer` on the same node; without a balancer, enabling it raises "No balancer defined on
/// the actor" (an error line) and it does nothing. The colliders of its own node (the motor's capsule)
/// and the puppet's pass through each other, as a body inside the capsule would otherwise be pushed out
/// of it. A template carrying it gives the motor no IK (the motor's feet would fight these), and its
/// puppet is carried when game code moves the root (the engine's rule for moved nodes), so it suits
/// characters that stand or move on level ground. Nothing runs while the battle world is suspended; a root
/// position that is not finite is never written.
///
/// Template fields (component "ActorRagdollAndIK"; a missing key keeps the default, a wrong-typed one
/// keeps it with a warning naming the field): "_footOffset" (-0.11, the ankle's height above the sole
/// along the ground normal; negative puts the IK target above the ground point), "_footUpperLimit" (0.4,
/// farthest the root stands below the highest ground contact, >= 0), "_footLowerLimit" (-0.4, how far
/// below the root the foot rays reach), "_footWeightDistance" (0.05, fade distance of the foot weight,
/// >= 0; 0: full weight on or above the ground, none below), "_upDownVelocity" (4, units per second the
/// root's height follows the ground, >= 0), "IsCheckGround" (true; false leaves the root where it is).
class ActorRagdollAndIK : public engine::ComponentOf<ActorRagdollAndIK>, public engine::AnimatorIKReceiver {
public:
    /// Seconds the disconnected body lies on the ground before it gets up.
    static constexpr float GetUpTime = 4.0f;
    /// Hits one ground ray keeps.
    static constexpr size_t HitCapacity = 256;

    float _footOffset = -0.11f;
    float _footUpperLimit = 0.4f;
    float _footLowerLimit = -0.4f;
    float _footWeightDistance = 0.05f;
    ComponentHandle<Actor> actor;
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::ActiveRagdoll> _ragdoll;
    engine::Handle<engine::RagdollBalancer> _balancer;
    /// Fall velocity of the root while no ground is found.
    glm::vec3 _velocity{0.0f};
    float _upDownVelocity = 4.0f;
    FootHitResult _leftFootHit;
    FootHitResult _rightFootHit;
    bool IsCheckGround = true;
    /// Seconds the disconnected puppet has lain on the ground.
    float _groundTime = 0.0f;
    /// The hit chosen by the latest HitGround.
    engine::RaycastHit hitResult;
    /// The rays' buffer, shared by every instance (one query at a time, on the main thread).
    static std::array<engine::RaycastHit, HitCapacity> hitResults;

    /// Reads the template fields listed above.
    void Load(const nlohmann::json& fields);

    /// Fresh foot results; finds the rig, the ragdoll, the balancer and the actor (throws "No balancer
    /// defined on the actor" without a balancer).
    void OnEnable() override;
    /// The faint and get-up rule.
    void LateUpdate() override;
    /// The root follows the ground.
    void FixedUpdate() override;
    /// Foot IK in the base layer's pass.
    void OnAnimatorIK(int layerIndex) override;

    /// Lets the puppet go: not connected, not standing.
    void ToPuppet();
    /// One ray from begin along direction, as long as direction; the nearest hit on anything but the
    /// character itself becomes `hitResult`. False when there is none.
    bool HitGround(glm::vec3 begin, glm::vec3 direction);

private:
    bool isSuspended() const;
    /// The foot IK of one foot.
    void placeFoot(engine::HumanBodyBones bone, engine::AvatarIKGoal goal, FootHitResult& result,
                   glm::vec3 k);
};

}  // namespace game
