#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A character's navigation movement. Its paths, runs and sprints come with the AI work.
class AIMovement : public engine::ComponentOf<AIMovement> {};

}  // namespace game
