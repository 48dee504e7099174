#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A character's active-skill slot. So far `Init` binds the actor; the skill, its energy and charges come
/// with the combat work.
class CharacterActiveSkill : public engine::ComponentOf<CharacterActiveSkill> {
public:
    /// Binds the slot to the actor and clears its current skill.
    void Init(Actor* actor);

    /// The actor the slot belongs to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

private:
    ComponentHandle<Actor> owner_;
};

}  // namespace game
