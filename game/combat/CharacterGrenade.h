#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterMotorTypes.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;
class CharacterMotor;
class WeaponInfo;

/// A character's throwable slot: which item it holds (grenade, smoke, mine), how many the character may
/// carry and how many are left, and the item's two hand models, spawned through the battle hub's pool
/// under the effect points "Grenade_R" and "Grenade_L" and handed to the motor's grenade settings. The
/// motor's throw takes one item per throw; the HUD reads the count (above 99998 reads as unlimited).
///
/// Limits: a pooled character gives its hand models back at despawn and forgets them and the item, and
/// the motor's grenade settings return to the template's own hand objects, so the next life spawns fresh
/// models and a non-player character reads its item from the template's hand again.
class CharacterGrenade : public engine::ComponentOf<CharacterGrenade> {
public:
    /// Throw settings shared with the motor (copied from it at `Init`, copied back after each change).
    GrenadeSettings Grenade;
    /// Record of the current item; none when the table lacks the id.
    std::shared_ptr<const game::WeaponInfo> WeaponInfo;
    /// Id whose hand models are spawned; -1 before the first item.
    int cachedWepaonId = -1;
    /// How many items the character may carry.
    int MaxCount = 0;
    /// How many are left.
    int RemainCount = 0;

    CharacterGrenade();

    /// Binds the slot to the actor and its motor, takes the motor's grenade settings and sets up the item
    /// (`ReplaceThrowItem`).
    void Init(Actor* actor, int weaponId, int count, bool full);
    /// Sets the item: looks its record up (a missing id empties the record and changes nothing else),
    /// recomputes the maximum, spawns new hand models for a new id (a new item starts empty unless the
    /// maximum is above 99999), adds count (or fills up with full) within the maximum, copies the settings
    /// to the motor and raises "EventOnUpdateGrenade".
    void ReplaceThrowItem(int weaponId, int count, bool full);
    /// Recomputes the maximum after a change of the actor's extra throw capacity (the current item's
    /// `ThrowItemMaxCount`, doubled by the talents' `StudyDoubleThrowProp`, plus their `DefaultThrowProp`
    /// and the actor's additional maximum) and shifts the count by the change, within 0..maximum.
    void UpdateThrowItemMaxCount();
    /// Pool message: the hand models go back to the pool and the slot forgets them and its item; the
    /// motor's grenade settings get the template's own hand objects back.
    void OnDespawned();

    /// The actor the slot belongs to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

private:
    int computeMaxCount() const;

    ComponentHandle<Actor> owner_;
    ComponentHandle<CharacterMotor> motor_;
    /// The motor's hand objects as the template made them (restored at despawn).
    engine::Handle<engine::Node> templateLeft_;
    engine::Handle<engine::Node> templateRight_;
    bool hasTemplateHands_ = false;
};

}  // namespace game
