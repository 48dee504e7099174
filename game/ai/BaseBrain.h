#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A character's AI brain. Its threat and decisions come with the AI work.
class BaseBrain : public engine::ComponentOf<BaseBrain> {};

}  // namespace game
