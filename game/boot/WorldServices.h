#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "engine/scene/Component.h"

namespace game {

// The least of the battle world that start-up and the pause need; the battle world's own work replaces
// these with the full hub and world controller.

/// The battle service hub: start-up makes one per process and makes it current.
class BattleManager {
public:
    /// The hub of the process, made by the launcher's start-up.
    static inline std::shared_ptr<BattleManager> Current;
    /// While false, effect sounds played by name are dropped.
    bool IsEnableSounds = true;
};

/// The battle world controller, a component of the boot scene that lives for the whole run: it makes the
/// game's object pool on its first frame and releases it when destroyed; the pause evaluation suspends it.
class GameWorld : public engine::ComponentOf<GameWorld> {
public:
    /// The world of the boot scene (null before it wakes and once it is destroyed).
    static inline GameWorld* Instance = nullptr;
    /// True while any pause flag is set: the world's updates do nothing.
    bool IsSuspended = false;
    /// The roll offset of the battle camera that the camera shaker drives and eases back to zero.
    glm::vec3 CurrentShakeAngles{0.0f};

    /// Becomes the instance and installs its roll offset as the camera shaker's.
    void Awake() override;
    /// Makes the game's object pool (GamePoolManager::Initial).
    void Start() override;
    /// Releases the object pool; the instance also clears itself and the shaker's offset.
    void OnDestroy() override;
};

}  // namespace game
