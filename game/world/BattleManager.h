#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

namespace engine {
class Node;
class Template;
}  // namespace engine

namespace game {

/// The battle service hub: start-up makes one per process and makes it current. Every battle object is
/// spawned and returned through its pooled spawner and despawner. The effect and bullet lists, timed
/// destroys, attack records and slow motion come with the battle world's own work.
class BattleManager {
public:
    static inline std::shared_ptr<BattleManager> Current;

    virtual ~BattleManager() = default;

    /// While false, effect sounds played by name are dropped.
    bool IsEnableSounds = true;

    /// Spawns a pooled instance of the template at the position and rotation, active, and returns it
    /// (null when there is no template or the pool's cap for it is reached); with a life above 0 it
    /// also returns the instance to its pool after that many seconds of game time.
    virtual engine::Node* GameFxSpawner(const std::shared_ptr<const engine::Template>& prefab,
                                        glm::vec3 position, glm::quat rotation, float life = 0.0f);
    /// The same for a template named by its resource path.
    virtual engine::Node* GameFxSpawner(const std::string& path, glm::vec3 position, glm::quat rotation,
                                        float life = 0.0f);
    /// Returns the instance to its pool after delay seconds of game time (0: at once), parked under the
    /// pool's holder; null is ignored.
    virtual void GameFxDespawner(engine::Node* instance, float delay);
};

}  // namespace game
