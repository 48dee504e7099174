/*
 * Registers DroneMove, the drone family's single task, under its class name.
 */
#include "engine/ai/TaskRegistry.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/DroneMove.h"

namespace game {

void AITasks::RegisterDrone() {
    engine::TaskRegistry::Register<DroneMove>("DroneMove");
}

}  // namespace game
