#pragma once

#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace game {

/// The player's super fire, run by the battle world's handler when the HUD starts one: by the map's record
/// (`GameWorld::SuperFireInfo`) a bombardment (a 3.5 s real-time cut-scene from the map's super-fire scene
/// object while the game is paused and the HUD hidden, then `AttackCount` blasts of the record's weapon
/// near the living enemies, else the patrol points, else the anchors, 0.1 to 0.3 s apart) or a summon
/// (`AttackCount` allies of the player in the middle of the enemies). The scene object's camera is
/// registered with the occlusion culling while a super fire runs. Without a scene object nothing happens.
///
/// Kept as the game has it: `StartSuperFire` does not check for one already running (the HUD's cool-down
/// prevents overlaps); `OnExitBattle` only unregisters the camera and stops the routines (no flow leaves
/// a battle during the paused cut-scene).
class SuperFireHandler : public engine::ComponentOf<SuperFireHandler> {
public:
    /// The scene object's camera while a super fire runs.
    engine::Handle<engine::Camera> cacheCamera;

    void Awake() override;
    void OnDestroy() override;

    /// Starts the super fire; battleHud is the HUD's object, hidden during the cut-scene.
    void StartSuperFire(engine::Node* battleHud);
    /// "EventOnExitBattle": unregisters the camera and stops whatever runs.
    void OnExitBattle();

    /// The bombardment's damage: EnemyAttackGrowBigMapFactor ^ (map index - 1) x level attack x
    /// EnemyAttackGrowWaveFactor ^ ((wave + 1) div EnemyAttackGrowWaveDan) x 0.5 (a divisor of 0 or less
    /// gives an exponent of 0).
    static float BombDamage(int levelAttack, int mapIndex, int wave);
    /// The blast points of the last bombardment (for the HUD and tests; emptied when it ends).
    const std::vector<glm::vec3>& LastPoints() const { return lastPoints_; }

private:
    engine::Routine DoStartSuperFire(engine::Handle<engine::Node> battleHud);
    engine::Routine DoSuperFireBomb(engine::Handle<engine::Node> battleHud);
    engine::Routine DoSuperFireSummon();

    std::vector<glm::vec3> points_;
    std::vector<glm::vec3> lastPoints_;
};

}  // namespace game
