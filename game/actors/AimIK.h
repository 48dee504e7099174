#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;
class CharacterMotor;
class ShooterManager;

/// The owner of a humanoid shooter's aim IK: it makes the character's `ShooterManager` (with its head
/// track and hand solvers) when the character is created, starts it on the first frame, once the rig
/// exists, and runs it in every late update after the motor's, on the pose the animation just applied:
/// the aim point is the motor's aim target, aiming is the motor aiming a gun, zooming the motor's zoom.
/// The player's template carries it after its `CharacterMotor` (so that its late update follows the
/// motor's); a character without an actor, a motor or a humanoid rig keeps its animated pose.
///
/// How the bones are shared with the motor's IK: while this component is enabled it sets the motor's
/// `HasExternalAimIK`, so the motor leaves head and spine alone and its IK pass (after the late update)
/// places the feet only; this component poses the spine above the hips, the head, both arms and both
/// hands. The turns are added to the animated pose, so the bones it turned are put back as they were
/// before the turn in the next frame's update, ahead of the animation pass: a bone the controller does
/// not pose (the neck, the hands) would otherwise keep each frame's turn and add the next one to it.
/// Nothing runs while the battle world is suspended; a new life (the pool's "OnSpawned") starts with
/// every weight and angle at 0.
///
/// Template fields (component "AimIK"; a missing key keeps the default, a wrong-typed one keeps it with a
/// warning naming the field): "SmoothArmIKRotation" (30, how fast the aiming arm and hand turn, >= 0),
/// "MaxAimAngle" (60 degrees off the head's forward beyond which the arm keeps its animated pose,
/// 0..180), "MinDistanceToAim" (1, length of the aim-block sweep, >= 0), "CheckAimRadius" (0.1, its
/// radius, >= 0), "LeftHandPositionOffset" ([0, 0, 0], the support hand's grip offset along the grip's
/// right, up and forward), "LeftHandRotationOffset" ([0, 0, 0], Euler degrees after the grip's rotation).
class AimIK : public engine::ComponentOf<AimIK> {
public:
    AimIK();
    AimIK(const AimIK& other);
    ~AimIK() override;

    float SmoothArmIKRotation = 30.0f;
    float MaxAimAngle = 60.0f;
    float MinDistanceToAim = 1.0f;
    float CheckAimRadius = 0.1f;
    glm::vec3 LeftHandPositionOffset{0.0f};
    glm::vec3 LeftHandRotationOffset{0.0f};

    /// Reads the template fields listed above.
    void Load(const nlohmann::json& fields);

    /// The character's shooter manager (null before Awake, or without an actor).
    ShooterManager* Manager() const { return manager_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    /// Pool message: a new life starts with the aim and the head track at rest.
    void OnSpawned();

private:
    /// Notes the local rotations of the bones the manager may turn.
    void saveBones();
    /// Puts them back.
    void restoreBones();

    static constexpr int kMaxBones = 12;
    ComponentHandle<Actor> actor_;
    ComponentHandle<CharacterMotor> motor_;
    std::unique_ptr<ShooterManager> manager_;
    std::array<engine::Handle<engine::Node>, kMaxBones> bones_{};
    std::array<glm::quat, kMaxBones> saved_{};
    int boneCount_ = 0;
    bool hasSaved_ = false;
};

}  // namespace game
