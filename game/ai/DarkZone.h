#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A dark area that shortens sight. Its trigger and sight values come with the AI work.
class DarkZone : public engine::ComponentOf<DarkZone> {};

}  // namespace game
