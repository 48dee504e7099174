/*
 * Fills the attack family's share of the task registry: each call pairs a task class, given as the
 * template argument, with the name it is registered under. The string is independent of the C++
 * type, so renaming a class does not rename its entry.
 */
#include "engine/ai/TaskRegistry.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/Aim.h"
#include "game/ai/tasks/FindTarget.h"
#include "game/ai/tasks/Fire.h"
#include "game/ai/tasks/FireBaseRotate.h"
#include "game/ai/tasks/GetFireDelay.h"
#include "game/ai/tasks/GiveUpTarget.h"
#include "game/ai/tasks/LockBodyTarget.h"
#include "game/ai/tasks/LookAtTarget.h"
#include "game/ai/tasks/MeleeAttack.h"
#include "game/ai/tasks/Reload.h"
#include "game/ai/tasks/TakeWeapon.h"
#include "game/ai/tasks/ThrowGrenade.h"

namespace game {

void AITasks::RegisterAttack() {
    // A new task of this family needs its header included above and a line here; AITasks::Register
    // then reaches it without further change.
    engine::TaskRegistry::Register<Aim>("Aim");
    engine::TaskRegistry::Register<Fire>("Fire");
    engine::TaskRegistry::Register<ThrowGrenade>("ThrowGrenade");
    engine::TaskRegistry::Register<MeleeAttack>("MeleeAttack");
    engine::TaskRegistry::Register<Reload>("Reload");
    engine::TaskRegistry::Register<TakeWeapon>("TakeWeapon");
    engine::TaskRegistry::Register<LockBodyTarget>("LockBodyTarget");
    engine::TaskRegistry::Register<GetFireDelay>("GetFireDelay");
    engine::TaskRegistry::Register<FireBaseRotate>("FireBaseRotate");
    engine::TaskRegistry::Register<LookAtTarget>("LookAtTarget");
    engine::TaskRegistry::Register<FindTarget>("FindTarget");
    engine::TaskRegistry::Register<GiveUpTarget>("GiveUpTarget");
}

}  // namespace game
