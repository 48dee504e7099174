#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A grass area that hides crouching characters from sight. Its trigger and sight values come with the AI
/// work.
class GrassZone : public engine::ComponentOf<GrassZone> {};

}  // namespace game
