#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// The base of the battle props a buff, a kill or a weapon places for a while (damage areas, pull fields,
/// mines, walls, boxes) and of the pick-ups. A prop works for its owner; one marked `DespawnOnWaveClear`
/// is listed in the battle world from `Init` until the zone is completed, when the world calls
/// `ForceDespawn` on it. Every frame `OnUpdate` returns the prop to its pool once the game is back in the
/// menu. A derived prop that overrides `ForceDespawn` calls this one, so that its entry leaves the list.
///
/// Template fields: "DespawnOnWaveClear" (bool, false: list the prop for the zone's completion).
class PropBase : public engine::ComponentOf<PropBase> {
public:
    bool DespawnOnWaveClear = false;

    void Load(const nlohmann::json& fields);

    /// Lists the prop when `DespawnOnWaveClear` is set (without a battle world there is no list) and
    /// binds it to the owner (none is allowed: the prop then works for nobody).
    virtual void Init(Actor* actor);
    /// The frame work: back in the menu the prop despawns at once.
    virtual void OnUpdate();
    /// Takes the prop off the battle world's list when it is listed; nothing else.
    virtual void ForceDespawn();

    /// Calls `OnUpdate`; a derived prop with a frame update of its own replaces it.
    void Update() override { OnUpdate(); }

    /// The actor the prop works for; none before Init, without one, or once it is gone.
    Actor* Owner() const;

protected:
    ComponentHandle<Actor> owner;
};

}  // namespace game
