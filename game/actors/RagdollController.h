#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class BodyPart;
class CharacterMotor;
struct Hit;

/// Turns a dead character's body into a plain ragdoll. While the character lives its body parts are
/// kinematic triggers that follow the animation and the motor's capsule carries it; at death the motor
/// calls `DoRagdoll`: the capsule is switched off, the parts become solid dynamic bodies held by their
/// joints and are thrown by the killing hit. When the ragdoll time has run out the parts turn into
/// triggers again (the body sinks through the ground) and the object goes back to the pool a second
/// later. The motor finds this component at creation and calls `Init` at every spawn, which restores the
/// alive state.
///
/// The ragdoll time is re-armed at every death, so a reused body lies as long in each of its lives.
///
/// Known limits: the parts are the `BodyPart`s below the object when it is created; parts added later
/// are not driven.
///
/// Template fields: "destroyTime" (seconds a ragdoll lies before the body sinks, > 0; 2).
class RagdollController : public engine::ComponentOf<RagdollController> {
public:
    /// Every body part below the object (found at creation).
    std::vector<BodyPart*> bodyParts;
    /// The motor on the object (found at creation; may be none).
    CharacterMotor* motor = nullptr;
    /// Seconds of ragdoll left before the body sinks.
    float destroyTime = 2.0f;
    /// The ragdoll is running.
    bool isRagdoll = false;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Start() override;
    void Update() override;

    /// The alive state: the motor's collider on and its body dynamic, every part a kinematic trigger.
    void Init();
    /// Drops the body as a ragdoll pushed by the killing hit: an explosion pushes every part away from
    /// its centre, any other hit along the reverse of its normal, each by the hit's strength times the
    /// owner's force scale (times `StaticDatas::HeadShotKillForceFactor` for a head shot). An empty hit
    /// (no strength) pushes nothing.
    void DoRagdoll(const Hit& hit);

private:
    /// Lets the physics skip (or check again) the pairs of the body's own parts.
    void ignoreOwnParts(bool ignore);

    /// The configured ragdoll time, re-armed at every death.
    float _ragdollTime = 2.0f;
};

}  // namespace game
