#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// How one degree of freedom of a configurable joint moves.
enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
/// How the rotation drives of a configurable joint would act: about X, then Y and Z, or as one slerp.
enum class RotationDriveMode { XYAndZ = 0, Slerp = 1 };
/// Whether the solver's drift is corrected by moving the body back onto the joint.
enum class JointProjectionMode { None = 0, PositionAndRotation = 1 };

/// A joint whose six degrees of freedom are each locked, limited or free, in the joint frame made of
/// Axis (X) and SecondaryAxis (Y, made perpendicular to X) at the anchor. Linear limits are a distance
/// either side of the anchor (LinearLimit); the angular X limit runs from LowAngularXLimit to
/// HighAngularXLimit, Y and Z are symmetric (AngularYLimit, AngularZLimit), in degrees. Y cannot pass
/// 85 degrees either way.
///
/// The connected body's end of the joint sits at ConnectedAnchor, in the connected body's local space (in
/// world space when there is none). While AutoConfigureConnectedAnchor is set it is computed from Anchor
/// each time the joint is built, so both ends start at the same point; clear it to place it yourself.
/// With ConfiguredInWorldSpace the axes are world directions, else local to the node.
///
/// Projection (PositionAndRotation): after each physics step, a body whose locked linear motions have
/// drifted more than ProjectionDistance from the connected end is moved back onto it, and one whose
/// locked angular motions have turned more than ProjectionAngle degrees from the joint frame is turned
/// back. The rotation drive mode and the preprocessing switch are kept for the templates that set them:
/// the joint has no drives, and the solver no preprocessing pass.
///
/// Extra fields: "secondaryAxis" ([0, 1, 0]), "connectedAnchor" ([0, 0, 0]), "autoConfigureConnectedAnchor"
/// (true), "configuredInWorldSpace" (false), "enablePreprocessing" (true), "rotationDriveMode" (0),
/// "xMotion", "yMotion", "zMotion", "angularXMotion", "angularYMotion", "angularZMotion" (2, free),
/// "linearLimit" (0), "lowAngularXLimit", "highAngularXLimit", "angularYLimit", "angularZLimit" (0),
/// "projectionMode" (0), "projectionDistance" (0.1), "projectionAngle" (180).
class ConfigurableJoint : public ComponentOf<ConfigurableJoint, Joint> {
public:
    using Motion = ConfigurableJointMotion;

    ConfigurableJoint() = default;

    /// The frame's second axis (Y); in the node's local space unless ConfiguredInWorldSpace.
    glm::vec3 SecondaryAxis() const { return secondaryAxis_; }
    /// Sets the second axis; the joint is rebuilt.
    void SetSecondaryAxis(glm::vec3 axis);
    /// Where the joint sits on the connected body, in its local space (world space without one).
    glm::vec3 ConnectedAnchor() const { return connectedAnchor_; }
    /// Places the connected end (used while AutoConfigureConnectedAnchor is off); the joint is rebuilt.
    void SetConnectedAnchor(glm::vec3 anchor);
    /// True while the connected anchor is computed from the anchor when the joint is built.
    bool AutoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    /// Switches the computed connected anchor on or off; the joint is rebuilt.
    void SetAutoConfigureConnectedAnchor(bool automatic);
    /// True when Axis and SecondaryAxis are world directions.
    bool ConfiguredInWorldSpace() const { return configuredInWorldSpace_; }
    /// Takes the axes as world or local directions; the joint is rebuilt.
    void SetConfiguredInWorldSpace(bool world);
    /// The preprocessing switch (kept; the solver has no such pass).
    bool EnablePreprocessing() const { return enablePreprocessing_; }
    /// Sets the preprocessing switch.
    void SetEnablePreprocessing(bool enable) { enablePreprocessing_ = enable; }
    /// The rotation drive mode (kept; the joint has no drives).
    engine::RotationDriveMode RotationDriveMode() const { return rotationDriveMode_; }
    /// Sets the rotation drive mode.
    void SetRotationDriveMode(engine::RotationDriveMode mode) { rotationDriveMode_ = mode; }

    /// Linear motion along the frame's X, Y and Z.
    Motion XMotion() const { return linear_[0]; }
    Motion YMotion() const { return linear_[1]; }
    Motion ZMotion() const { return linear_[2]; }
    /// Sets one linear motion; the joint is rebuilt.
    void SetXMotion(Motion motion) { SetMotion(linear_[0], motion); }
    void SetYMotion(Motion motion) { SetMotion(linear_[1], motion); }
    void SetZMotion(Motion motion) { SetMotion(linear_[2], motion); }
    /// Angular motion about the frame's X, Y and Z.
    Motion AngularXMotion() const { return angular_[0]; }
    Motion AngularYMotion() const { return angular_[1]; }
    Motion AngularZMotion() const { return angular_[2]; }
    /// Sets one angular motion; the joint is rebuilt.
    void SetAngularXMotion(Motion motion) { SetMotion(angular_[0], motion); }
    void SetAngularYMotion(Motion motion) { SetMotion(angular_[1], motion); }
    void SetAngularZMotion(Motion motion) { SetMotion(angular_[2], motion); }

    /// Distance either side of the anchor that limited linear motions allow.
    float LinearLimit() const { return linearLimit_; }
    /// Sets the linear limit (negative counts as positive); the joint is rebuilt.
    void SetLinearLimit(float limit);
    /// Lowest angle about X in degrees (-180..180).
    float LowAngularXLimit() const { return lowAngularX_; }
    /// Highest angle about X in degrees (-180..180).
    float HighAngularXLimit() const { return highAngularX_; }
    /// Sets the X range in degrees (each clamped to -180..180; low above high is swapped); rebuilt.
    void SetAngularXLimits(float low, float high);
    /// Limit either way about Y, degrees (0..180; the solver stops at 85).
    float AngularYLimit() const { return angularY_; }
    /// Limit either way about Z, degrees (0..180).
    float AngularZLimit() const { return angularZ_; }
    /// Sets the Y and Z limits in degrees; the joint is rebuilt.
    void SetAngularYZLimits(float y, float z);

    /// The drift correction.
    JointProjectionMode ProjectionMode() const { return projectionMode_; }
    /// Sets the drift correction.
    void SetProjectionMode(JointProjectionMode mode) { projectionMode_ = mode; }
    /// Drift of the locked linear motions beyond which the body is moved back.
    float ProjectionDistance() const { return projectionDistance_; }
    /// Drift of the locked angular motions, degrees, beyond which the body is turned back.
    float ProjectionAngle() const { return projectionAngle_; }
    /// Sets both projection thresholds (negative counts as 0).
    void SetProjectionThresholds(float distance, float angle);

    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);

private:
    friend class PhysicsWorld;
    void SetMotion(Motion& slot, Motion motion);

    glm::vec3 secondaryAxis_{0.0f, 1.0f, 0.0f};
    glm::vec3 connectedAnchor_{0.0f};
    bool autoConfigureConnectedAnchor_ = true;
    bool configuredInWorldSpace_ = false;
    bool enablePreprocessing_ = true;
    engine::RotationDriveMode rotationDriveMode_ = engine::RotationDriveMode::XYAndZ;
    Motion linear_[3] = {Motion::Free, Motion::Free, Motion::Free};
    Motion angular_[3] = {Motion::Free, Motion::Free, Motion::Free};
    float linearLimit_ = 0.0f;
    float lowAngularX_ = 0.0f;
    float highAngularX_ = 0.0f;
    float angularY_ = 0.0f;
    float angularZ_ = 0.0f;
    JointProjectionMode projectionMode_ = JointProjectionMode::None;
    float projectionDistance_ = 0.1f;
    float projectionAngle_ = 180.0f;
};

}  // namespace engine
