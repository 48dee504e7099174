#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class Actor;

/// Ties a pooled effect to one of an actor's named effect points: `Init` hides the effect and, after
/// `Delay` seconds of game time, shows it at the point; an attached effect then follows the point every
/// frame and goes back to its pool in the frame the point goes away or is deactivated; a facing effect
/// keeps the battle camera's orientation while a battle runs. The spawner reads `Life` to return the
/// effect to its pool; effects with no life are removed by their owner with `DespawnNow`.
///
/// The spawning contract (`Spawn`): the template is spawned through the battle hub without life, takes
/// its handler (one is added when the template has none), is started at the owner's point named by the
/// handler's `EP`, and is handed back to the hub after `Life` seconds when `Life` > 0. A point the owner
/// lacks leaves the effect hidden until it is despawned.
///
/// Template fields: "Delay" (seconds >= 0 before the effect shows), "EP" (name of the effect point, "ef_"
/// and two digits, default "ef_00"), "Life" (seconds the spawner keeps the effect, default 3; 0 or less:
/// until its owner removes it), "Attach" (bool: follow the point), "FaceToCamera" (bool: keep the battle
/// camera's orientation).
class EffectHandler : public engine::ComponentOf<EffectHandler> {
public:
    float Delay = 0.0f;
    std::string EP = "ef_00";
    float Life = 3.0f;
    bool Attach = false;
    bool FaceToCamera = false;
    /// The point the effect belongs to.
    engine::Handle<engine::Node> cacheEP;

    void Load(const nlohmann::json& fields);

    /// Spawns the effect template at path by the spawning contract for the owner's point (none: no
    /// point, the effect stays hidden); returns its handler, null when nothing was spawned (no hub, an
    /// empty or missing path).
    static EffectHandler* Spawn(const std::string& path, const Actor* owner);

    /// Remembers the point, hides the effect and shows it at the point after Delay.
    void Init(engine::Node* effectPoint);
    /// Moves the effect to the point's position and rotation and shows it; without a point it stays
    /// hidden.
    void DoDelayActive();
    /// Returns the effect to its pool at once through the battle hub (nothing without a hub).
    void DespawnNow();

    /// Follows the point (or goes with it) and faces the camera.
    void LateUpdate() override;
};

}  // namespace game
