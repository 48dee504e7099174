#pragma once

namespace game {

/// Registers every scene component of the gameplay folders under its class name (the one list is in the
/// .cpp: actors, combat, world, AI and HUD components, "GameWorld" first), and the navigation types
/// ("NavMeshSurface", "NavMeshSource", "NavMeshAgent", "NavMeshObstacle"), for templates and scene files.
class GameplayComponentTypes {
public:
    static void Register();
};

}  // namespace game
