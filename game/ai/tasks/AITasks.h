#pragma once

namespace game {

/// Registers the game's graph tasks by class name and the blackboard types the graph files may declare
/// ("CharacterMotor": a motor handle; "NodeList": a list of scene objects; the patrol and teleport modes).
/// Each family of tasks registers in its own file; Register runs them all once.
class AITasks {
public:
    /// Every task and blackboard type (safe to call again).
    static void Register();

private:
    static void RegisterAttack();
    static void RegisterMovement();
    static void RegisterConditions();
    static void RegisterPresentation();
    static void RegisterAir();
    static void RegisterSummon();
    static void RegisterDrone();
};

}  // namespace game
