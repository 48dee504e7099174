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
    static inline std::shared_ptr<BattleManager> Current;
    /// While false, effect sounds played by name are dropped.
    bool IsEnableSounds = true;
};

/// The battle world controller, a component of the boot scene that lives for the whole run: it makes the
/// game's object pool on its first frame and releases it when destroyed; the pause evaluation suspends it.
class GameWorld : public engine::ComponentOf<GameWorld> {
public:
    static inline GameWorld* Instance = nullptr;
    /// True while any pause flag is set: the world's updates do nothing.
    bool IsSuspended = false;
    /// The roll offset of the battle camera that the camera shaker drives and eases back to zero.
    glm::vec3 CurrentShakeAngles{0.0f};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
