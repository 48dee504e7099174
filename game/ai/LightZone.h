#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A lit area that lengthens sight. Its trigger and sight values come with the AI work.
class LightZone : public engine::ComponentOf<LightZone> {};

}  // namespace game
