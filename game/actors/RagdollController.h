#pragma once

#include "engine/scene/Component.h"

namespace game {

/// Turns a dead character's body into a ragdoll. It comes with the body-part and ragdoll work.
class RagdollController : public engine::ComponentOf<RagdollController> {};

}  // namespace game
