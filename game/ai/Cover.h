#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A cover the characters take. Its geometry, sides, corners and user registry come with the AI work.
class Cover : public engine::ComponentOf<Cover> {};

}  // namespace game
