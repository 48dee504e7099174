#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A character's throwable slot. So far `Init` binds the actor; setting up the throwable (its weapon
/// record, the slot's maximum, the hand models and the count) and the throws come with the combat work.
class CharacterGrenade : public engine::ComponentOf<CharacterGrenade> {
public:
    /// Grenades left.
    int RemainCount = 0;
    /// The current throwable's weapon id.
    int cachedWepaonId = 0;
    /// How many items the character may carry.
    int MaxCount = 0;

    /// Binds the slot to the actor and sets up the throwable of that weapon with that count (full: as
    /// many as the slot holds).
    void Init(Actor* actor, int weaponId, int count, bool full);
    /// Recomputes the maximum after a change of the actor's extra throw capacity (the current item's
    /// `ThrowItemMaxCount`, doubled by the talents' `StudyDoubleThrowProp`, plus their `DefaultThrowProp`
    /// and the actor's additional maximum) and shifts the count by the change, within 0..maximum.
    void UpdateThrowItemMaxCount();

    /// The actor the slot belongs to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

private:
    ComponentHandle<Actor> owner_;
};

}  // namespace game
