#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// A ball joint with limits for ragdolls: twist about Axis between LowTwistLimit and HighTwistLimit,
/// swing about SwingAxis up to Swing1Limit and about the third axis (Axis x SwingAxis) up to Swing2Limit,
/// all in degrees. Extra fields: "swingAxis" ([0, 1, 0]), "lowTwistLimit" (-20), "highTwistLimit" (70),
/// "swing1Limit" (40), "swing2Limit" (40).
class CharacterJoint : public ComponentOf<CharacterJoint, Joint> {
public:
    CharacterJoint() = default;

    /// The swing axis in the node's local space.
    glm::vec3 SwingAxis() const { return swingAxis_; }
    /// Sets the swing axis; the joint is rebuilt.
    void SetSwingAxis(glm::vec3 axis);
    /// Lowest twist angle in degrees (-180..0).
    float LowTwistLimit() const { return lowTwist_; }
    /// Highest twist angle in degrees (0..180).
    float HighTwistLimit() const { return highTwist_; }
    /// Sets the twist range in degrees; the joint is rebuilt.
    void SetTwistLimits(float low, float high);
    /// Swing limit about the swing axis, degrees (0..180).
    float Swing1Limit() const { return swing1_; }
    /// Swing limit about the third axis, degrees (0..180).
    float Swing2Limit() const { return swing2_; }
    /// Sets both swing limits in degrees; the joint is rebuilt.
    void SetSwingLimits(float swing1, float swing2);
    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);

private:
    glm::vec3 swingAxis_{0.0f, 1.0f, 0.0f};
    float lowTwist_ = -20.0f;
    float highTwist_ = 70.0f;
    float swing1_ = 40.0f;
    float swing2_ = 40.0f;
};

}  // namespace engine
