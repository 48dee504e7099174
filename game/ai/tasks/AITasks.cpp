/*
 * Registers the shared blackboard types, then runs each task family's registration, at most once
 * per process.
 */
#include "game/ai/tasks/AITasks.h"

#include "engine/ai/Blackboard.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

void AITasks::Register() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a nested call would return at once too.
    done = true;
    engine::BlackboardTypes::Register<MotorHandle>("CharacterMotor");
    engine::BlackboardTypes::Register<NodeList>("NodeList");
    RegisterAttack();
    RegisterMovement();
    RegisterConditions();
    RegisterPresentation();
    RegisterAir();
    RegisterSummon();
    RegisterDrone();
}

}  // namespace game
