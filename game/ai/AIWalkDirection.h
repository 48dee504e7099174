#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "game/actors/ComponentHandle.h"
#include "game/ai/AIBase.h"

namespace game {

class CharacterMotor;

/// Turns a walking AI character's body along its walk. The movement announces each new walking direction
/// ("OnWalkDirection"); while the motor is alive and moving, the body is aimed each frame at a point 8
/// ahead along that direction. Aiming snaps to whichever of forward, left, right or backward relative to
/// the walk lies closest to the aim point, so a character that walks one way and looks another strafes or
/// backs off instead of running sideways.
///
/// Template fields (component "AIWalkDirection"): "Speed" (6: the body turns at twice this; a negative
/// value keeps the default with a warning).
class AIWalkDirection : public AIBase<AIWalkDirection> {
public:
    /// The body's turn speed is twice this.
    float Speed = 6.0f;

    /// The turns tried relative to the walking direction, in the order a tie is settled: forward, left,
    /// right, backward (degrees).
    static constexpr std::array<float, 4> SnapAngles{0.0f, -90.0f, 90.0f, 180.0f};

    AIWalkDirection();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;

    /// Stores the walking direction (also the message "OnWalkDirection").
    void OnWalkDirection(glm::vec3 direction);

    /// A walking direction was announced.
    bool HasWalkDirection() const { return _hasDirection; }
    /// The walking direction last announced.
    glm::vec3 WalkDirection() const { return _direction; }

    /// Aims the motor's body at target with turn speed: straight at it without a walking direction, else
    /// 10 along the walking direction turned by the snap angle nearest to the target.
    void SetBodyTarget(glm::vec3 target, float speed);

    /// The snap angle (of `SnapAngles`) that brings the walk angle closest to the aim angle (both
    /// horizontal angles in degrees); on a tie the earlier one.
    static float ClosestSnap(float walkAngle, float aimAngle);

private:
    ComponentHandle<CharacterMotor> _motor;
    glm::vec3 _direction{0.0f};
    bool _hasDirection = false;
};

}  // namespace game
