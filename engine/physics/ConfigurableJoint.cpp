/*
 * Applies edits and template values to a joint's settings. Setters that take floats refuse
 * non-finite input, and those for the axis, anchor, flags, motions and limits then call Changed()
 * so the joint is rebuilt. Load writes axes, flags and modes straight into the members, but passes
 * the limits and projection thresholds through the setters, so both routes share the same
 * clamping.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/template/FieldReader.h"

namespace engine {

void ConfigurableJoint::SetSecondaryAxis(glm::vec3 axis) {
    if (AssignFinite(secondaryAxis_, axis, this, "ConfigurableJoint", "secondaryAxis")) Changed();
}

void ConfigurableJoint::SetConnectedAnchor(glm::vec3 anchor) {
    if (AssignFinite(connectedAnchor_, anchor, this, "ConfigurableJoint", "connectedAnchor")) Changed();
}

void ConfigurableJoint::SetAutoConfigureConnectedAnchor(bool automatic) {
    autoConfigureConnectedAnchor_ = automatic;
    Changed();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool world) {
    configuredInWorldSpace_ = world;
    Changed();
}

// The slot is one element of linear_ or angular_, picked by the inline per-axis setters.
void ConfigurableJoint::SetMotion(Motion& slot, Motion motion) {
    slot = motion;
    Changed();
}

void ConfigurableJoint::SetLinearLimit(float limit) {
    // Taking the absolute value first turns -0.5 into 0.5, while NaN and infinity stay non-finite
    // and are still refused.
    if (AssignFinite(linearLimit_, std::abs(limit), this, "ConfigurableJoint", "linearLimit")) Changed();
}

void ConfigurableJoint::SetAngularXLimits(float low, float high) {
    // One bad value rejects the pair. This must come before the clamps, which would let NaN
    // through and turn infinity into 180.
    if (!IsFinite(glm::vec2(low, high))) {
        WarnNonFinite(this, "ConfigurableJoint", "angularXLimits");
        return;
    }
    low = std::clamp(low, -180.0f, 180.0f);
    high = std::clamp(high, -180.0f, 180.0f);
    // Ordering after clamping keeps low <= high: (200, -30) is stored as -30 to 180.
    lowAngularX_ = std::min(low, high);
    highAngularX_ = std::max(low, high);
    Changed();
}

void ConfigurableJoint::SetAngularYZLimits(float y, float z) {
    if (!IsFinite(glm::vec2(y, z))) {
        WarnNonFinite(this, "ConfigurableJoint", "angularYZLimits");
        return;
    }
    // Negative limits become 0 here rather than being mirrored: (-20, 200) stores 0 and 180.
    angularY_ = std::clamp(y, 0.0f, 180.0f);
    angularZ_ = std::clamp(z, 0.0f, 180.0f);
    Changed();
}

void ConfigurableJoint::SetProjectionThresholds(float distance, float angle) {
    if (!IsFinite(glm::vec2(distance, angle))) {
        WarnNonFinite(this, "ConfigurableJoint", "projectionThresholds");
        return;
    }
    // Changed() is not called, so new thresholds cause no rebuild.
    projectionDistance_ = std::max(distance, 0.0f);
    projectionAngle_ = std::max(angle, 0.0f);
}

void ConfigurableJoint::Load(const nlohmann::json& fields) {
    Joint::Load(fields);
    FieldReader::Read(fields, "secondaryAxis", secondaryAxis_);
    FieldReader::Read(fields, "connectedAnchor", connectedAnchor_);
    FieldReader::Read(fields, "autoConfigureConnectedAnchor", autoConfigureConnectedAnchor_);
    FieldReader::Read(fields, "configuredInWorldSpace", configuredInWorldSpace_);
    FieldReader::Read(fields, "enablePreprocessing", enablePreprocessing_);
    FieldReader::Read(fields, "rotationDriveMode", rotationDriveMode_);
    static constexpr const char* kLinear[] = {"xMotion", "yMotion", "zMotion"};
    static constexpr const char* kAngular[] = {"angularXMotion", "angularYMotion", "angularZMotion"};
    for (int i = 0; i < 3; ++i) {
        FieldReader::Read(fields, kLinear[i], linear_[i]);
        FieldReader::Read(fields, kAngular[i], angular_[i]);
    }
    // Numbers outside the enumerations read as free, so a bad template cannot pin a body.
    for (Motion* motion : {&linear_[0], &linear_[1], &linear_[2], &angular_[0], &angular_[1], &angular_[2]}) {
        if (static_cast<int>(*motion) < 0 || static_cast<int>(*motion) > 2) *motion = Motion::Free;
    }
    // Locals start from the current values, so an absent field keeps its setting. With only
    // "lowAngularXLimit" at 30 and high still 0, the setter stores 0 to 30.
    float linear = linearLimit_, low = lowAngularX_, high = highAngularX_, y = angularY_, z = angularZ_;
    float distance = projectionDistance_, angle = projectionAngle_;
    FieldReader::Read(fields, "linearLimit", linear);
    FieldReader::Read(fields, "lowAngularXLimit", low);
    FieldReader::Read(fields, "highAngularXLimit", high);
    FieldReader::Read(fields, "angularYLimit", y);
    FieldReader::Read(fields, "angularZLimit", z);
    FieldReader::Read(fields, "projectionMode", projectionMode_);
    FieldReader::Read(fields, "projectionDistance", distance);
    FieldReader::Read(fields, "projectionAngle", angle);
    // The setters run last, so their Changed() calls come after the axes, flags and motions are in
    // place.
    SetLinearLimit(linear);
    SetAngularXLimits(low, high);
    SetAngularYZLimits(y, z);
    SetProjectionThresholds(distance, angle);
}

}  // namespace engine
