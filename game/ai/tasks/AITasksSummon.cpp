/*
 * Registers the summon family: three Summon classes and the pair SpawnCheckLight and
 * DespawnCheckLight, each under its class name. CheckLightTarget, despite the similar name, is
 * registered with the conditions.
 */
#include "engine/ai/TaskRegistry.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/DespawnCheckLight.h"
#include "game/ai/tasks/SpawnCheckLight.h"
#include "game/ai/tasks/SummonActor.h"
#include "game/ai/tasks/SummonAllPoints.h"
#include "game/ai/tasks/SummonFromBarracks.h"

namespace game {

void AITasks::RegisterSummon() {
    engine::TaskRegistry::Register<SummonActor>("SummonActor");
    engine::TaskRegistry::Register<SummonAllPoints>("SummonAllPoints");
    engine::TaskRegistry::Register<SummonFromBarracks>("SummonFromBarracks");
    engine::TaskRegistry::Register<SpawnCheckLight>("SpawnCheckLight");
    engine::TaskRegistry::Register<DespawnCheckLight>("DespawnCheckLight");
}

}  // namespace game
