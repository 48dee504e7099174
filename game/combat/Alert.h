#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A noise made by an object (explosion templates carry one): broadcast from the object's position with
/// `Range` and `IsHostile`. On a character it is credited to that character and is direct; elsewhere it
/// is credited to `Generator` and is not.
///
/// Template fields: "Range" (float, default 20: world units; 0 or less sends nothing), "AutoActivate"
/// (bool, default true: broadcast whenever enabled), "IsHostile" (bool, default false).
class Alert : public engine::ComponentOf<Alert> {
public:
    float Range = 20.0f;
    bool AutoActivate = true;
    bool IsHostile = false;
    /// The actor credited with the noise when the object has no actor of its own (set by whoever spawns it).
    ComponentHandle<game::Actor> Generator;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;

    /// Broadcasts the noise now.
    void Activate();

private:
    ComponentHandle<game::Actor> _actor;
};

}  // namespace game
