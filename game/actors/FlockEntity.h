#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A character's companion avatar. It comes with the companion work.
class FlockEntity : public engine::ComponentOf<FlockEntity> {};

}  // namespace game
