#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// Ties a pooled effect to one of an actor's named effect points: `Init` hides the effect and, after
/// `Delay` seconds of game time, shows it at the point. The spawner reads `Life` to return the effect to
/// its pool. Following the point (`Attach`), facing the camera and `DespawnNow` come with the combat work.
///
/// Template fields: "Delay" (seconds >= 0 before the effect shows), "EP" (name of the effect point, "ef_"
/// and two digits), "Life" (seconds the spawner keeps the effect; 0 or less: until its owner removes it).
class EffectHandler : public engine::ComponentOf<EffectHandler> {
public:
    float Delay = 0.0f;
    std::string EP = "ef_00";
    float Life = 3.0f;
    /// The point the effect belongs to.
    engine::Handle<engine::Node> cacheEP;

    void Load(const nlohmann::json& fields);

    /// Remembers the point, hides the effect and shows it at the point after Delay.
    void Init(engine::Node* effectPoint);
    /// Moves the effect to the point's position and rotation and shows it; without a point it stays
    /// hidden.
    void DoDelayActive();
};

}  // namespace game
