#pragma once

namespace game {

/// A component on a melee weapon's object that hears its swings (the weapon's effects, sounds and alerts).
class IMeleeListener {
public:
    virtual ~IMeleeListener() = default;
    /// A hit window opened.
    virtual void OnMeleeAttack() = 0;
    /// The swing hit something.
    virtual void OnMeleeHit() = 0;
    /// The swing's key moment.
    virtual void OnMeleeMoment() = 0;
};

}  // namespace game
