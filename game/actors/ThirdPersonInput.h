#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The player's touch input that drives the motor. It comes with the player-control work.
class ThirdPersonInput : public engine::ComponentOf<ThirdPersonInput> {};

}  // namespace game
