#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A character's weapon slots. So far `Init` binds the actor; filling the slots from the profile or the
/// record, adding and switching weapons come with the combat work.
class CharacterInventory : public engine::ComponentOf<CharacterInventory> {
public:
    /// Binds the slots to the actor.
    void Init(Actor* actor);

    /// The actor the slot belongs to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

private:
    ComponentHandle<Actor> owner_;
};

}  // namespace game
