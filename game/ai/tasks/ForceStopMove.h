#pragma once

#include "game/ai/tasks/StopMove.h"

namespace game {

/// The graphs' second name for StopMove: it ends the movement order in force the same way.
class ForceStopMove : public StopMove {};

}  // namespace game
