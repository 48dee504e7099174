#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// Holds its body fixed to the connected body (or the world) in their relative pose at creation.
class FixedJoint : public ComponentOf<FixedJoint, Joint> {
public:
    FixedJoint() = default;
};

}  // namespace engine
