#include "game/ai/tasks/AITasks.h"

#include "engine/ai/TaskRegistry.h"

namespace game {

void AITasks::RegisterPresentation() {}

}  // namespace game
