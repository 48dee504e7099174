/*
 * Keeps the swing axis and angle limits of a ball joint and calls Changed after each accepted new
 * setting. Limits come in pairs, and one non-finite number rejects its whole pair.
 */
#include "engine/physics/CharacterJoint.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/template/FieldReader.h"

namespace engine {

void CharacterJoint::SetSwingAxis(glm::vec3 axis) {
    if (AssignFinite(swingAxis_, axis, this, "CharacterJoint", "swingAxis")) Changed();
}

void CharacterJoint::SetTwistLimits(float low, float high) {
    if (!IsFinite(glm::vec2(low, high))) {
        WarnNonFinite(this, "CharacterJoint", "twistLimits");
        return;
    }
    // Clamping to either side of zero keeps low at or below high and the zero angle inside the
    // range: (10, 50) is stored as (0, 50).
    lowTwist_ = std::clamp(low, -180.0f, 0.0f);
    highTwist_ = std::clamp(high, 0.0f, 180.0f);
    Changed();
}

void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    if (!IsFinite(glm::vec2(swing1, swing2))) {
        WarnNonFinite(this, "CharacterJoint", "swingLimits");
        return;
    }
    swing1_ = std::clamp(swing1, 0.0f, 180.0f);
    swing2_ = std::clamp(swing2, 0.0f, 180.0f);
    Changed();
}

void CharacterJoint::Load(const nlohmann::json& fields) {
    Joint::Load(fields);
    FieldReader::Read(fields, "swingAxis", swingAxis_);
    // The locals start from the current limits, so a field left out keeps its value while the
    // setters check and clamp the pair.
    float low = lowTwist_, high = highTwist_, swing1 = swing1_, swing2 = swing2_;
    FieldReader::Read(fields, "lowTwistLimit", low);
    FieldReader::Read(fields, "highTwistLimit", high);
    FieldReader::Read(fields, "swing1Limit", swing1);
    FieldReader::Read(fields, "swing2Limit", swing2);
    SetTwistLimits(low, high);
    SetSwingLimits(swing1, swing2);
}

}  // namespace engine
