#include "game/ai/tasks/AITasks.h"

#include "engine/ai/TaskRegistry.h"

namespace game {

void AITasks::RegisterAttack() {}

}  // namespace game
