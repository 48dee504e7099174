/*
 * Adds the condition tasks, whose names all begin with Check, to the task registry.
 * AITasks::Register calls this after the attack and movement families. Each entry pairs a class
 * with a string of the same spelling, but the compiler does not compare the two, so a mistyped
 * string still builds.
 */
#include "engine/ai/TaskRegistry.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/CheckBossShowing.h"
#include "game/ai/tasks/CheckCD.h"
#include "game/ai/tasks/CheckCooldown.h"
#include "game/ai/tasks/CheckCover.h"
#include "game/ai/tasks/CheckDistancePlayer.h"
#include "game/ai/tasks/CheckFiredCount.h"
#include "game/ai/tasks/CheckHealth.h"
#include "game/ai/tasks/CheckHitFriend.h"
#include "game/ai/tasks/CheckInPlayerFoundMode.h"
#include "game/ai/tasks/CheckInSight.h"
#include "game/ai/tasks/CheckLightTarget.h"
#include "game/ai/tasks/CheckMagEmpty.h"
#include "game/ai/tasks/CheckOwnedTarget.h"
#include "game/ai/tasks/CheckRadius.h"
#include "game/ai/tasks/CheckSeeTarget.h"
#include "game/ai/tasks/CheckSeeTargetWithAngleDistance.h"
#include "game/ai/tasks/CheckSlave.h"
#include "game/ai/tasks/CheckSpeed.h"
#include "game/ai/tasks/CheckTargetAim.h"
#include "game/ai/tasks/CheckTargetIsPlayer.h"
#include "game/ai/tasks/CheckTransparent.h"

namespace game {

// The short name TaskRegistry comes from a using-declaration inside the body, so it does not
// spread into namespace game.
void AITasks::RegisterConditions() {
    using engine::TaskRegistry;
    TaskRegistry::Register<CheckBossShowing>("CheckBossShowing");
    // CheckCD and CheckCooldown on the next line are two separate classes with separate entries;
    // neither string is an alias of the other.
    TaskRegistry::Register<CheckCD>("CheckCD");
    TaskRegistry::Register<CheckCooldown>("CheckCooldown");
    TaskRegistry::Register<CheckCover>("CheckCover");
    TaskRegistry::Register<CheckDistancePlayer>("CheckDistancePlayer");
    TaskRegistry::Register<CheckFiredCount>("CheckFiredCount");
    TaskRegistry::Register<CheckHealth>("CheckHealth");
    TaskRegistry::Register<CheckHitFriend>("CheckHitFriend");
    TaskRegistry::Register<CheckInPlayerFoundMode>("CheckInPlayerFoundMode");
    TaskRegistry::Register<CheckInSight>("CheckInSight");
    TaskRegistry::Register<CheckLightTarget>("CheckLightTarget");
    TaskRegistry::Register<CheckMagEmpty>("CheckMagEmpty");
    TaskRegistry::Register<CheckOwnedTarget>("CheckOwnedTarget");
    TaskRegistry::Register<CheckRadius>("CheckRadius");
    // This name is also the start of the next entry's name, so a text replace on CheckSeeTarget
    // touches both.
    TaskRegistry::Register<CheckSeeTarget>("CheckSeeTarget");
    TaskRegistry::Register<CheckSeeTargetWithAngleDistance>("CheckSeeTargetWithAngleDistance");
    TaskRegistry::Register<CheckSlave>("CheckSlave");
    TaskRegistry::Register<CheckSpeed>("CheckSpeed");
    TaskRegistry::Register<CheckTargetAim>("CheckTargetAim");
    TaskRegistry::Register<CheckTargetIsPlayer>("CheckTargetIsPlayer");
    TaskRegistry::Register<CheckTransparent>("CheckTransparent");
}

}  // namespace game
