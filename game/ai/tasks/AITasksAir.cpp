/*
 * Enters AirAim, AirFire and TakeFlight in the task registry, each under a string equal to its
 * class name.
 */
#include "engine/ai/TaskRegistry.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/AirAim.h"
#include "game/ai/tasks/AirFire.h"
#include "game/ai/tasks/TakeFlight.h"

namespace game {

void AITasks::RegisterAir() {
    engine::TaskRegistry::Register<AirAim>("AirAim");
    engine::TaskRegistry::Register<AirFire>("AirFire");
    engine::TaskRegistry::Register<TakeFlight>("TakeFlight");
}

}  // namespace game
