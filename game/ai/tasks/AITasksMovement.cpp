/*
 * Registers the movement family: first two mode enums as blackboard types, then the task classes.
 * The enum entries are what let a graph variable be declared as a mode, such as the one
 * ActorPatrol reads through patrolMode_, a parameter that may be linked to a variable.
 */
#include "engine/ai/Blackboard.h"
#include "engine/ai/TaskRegistry.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/ActorPatrol.h"
#include "game/ai/tasks/ActorTeleport.h"
#include "game/ai/tasks/ChangePatrolGroup.h"
#include "game/ai/tasks/CloseToTarget.h"
#include "game/ai/tasks/Crouch.h"
#include "game/ai/tasks/DisableMovement.h"
#include "game/ai/tasks/ExitTeleport.h"
#include "game/ai/tasks/ForceStopMove.h"
#include "game/ai/tasks/GetPathPoint.h"
#include "game/ai/tasks/LeaveCover.h"
#include "game/ai/tasks/SetAngleYOffset.h"
#include "game/ai/tasks/StopMove.h"
#include "game/ai/tasks/TakeCover.h"
#include "game/ai/tasks/TakeDodge.h"
#include "game/ai/tasks/TeleportCover.h"

namespace game {

void AITasks::RegisterMovement() {
    // PatrolMode is nested in ActorPatrol, and the registered name spells that with a dot where
    // C++ writes two colons.
    engine::BlackboardTypes::Register<ActorPatrol::PatrolMode>("ActorPatrol.PatrolMode");
    engine::BlackboardTypes::Register<ActorTeleport::TeleportMode>("ActorTeleport.TeleportMode");
    // ActorPatrol and ActorTeleport each appear twice in this function, as the owner of an enum
    // above and as a task from here on; the entries go to different registries.
    engine::TaskRegistry::Register<ActorPatrol>("ActorPatrol");
    engine::TaskRegistry::Register<ChangePatrolGroup>("ChangePatrolGroup");
    engine::TaskRegistry::Register<CloseToTarget>("CloseToTarget");
    engine::TaskRegistry::Register<GetPathPoint>("GetPathPoint");
    engine::TaskRegistry::Register<TakeCover>("TakeCover");
    engine::TaskRegistry::Register<LeaveCover>("LeaveCover");
    engine::TaskRegistry::Register<TeleportCover>("TeleportCover");
    engine::TaskRegistry::Register<ActorTeleport>("ActorTeleport");
    engine::TaskRegistry::Register<ExitTeleport>("ExitTeleport");
    engine::TaskRegistry::Register<TakeDodge>("TakeDodge");
    engine::TaskRegistry::Register<StopMove>("StopMove");
    engine::TaskRegistry::Register<ForceStopMove>("ForceStopMove");
    engine::TaskRegistry::Register<DisableMovement>("DisableMovement");
    engine::TaskRegistry::Register<Crouch>("Crouch");
    engine::TaskRegistry::Register<SetAngleYOffset>("SetAngleYOffset");
}

}  // namespace game
