#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "game/combat/Hit.h"
#include "game/combat/PropBase.h"

namespace engine {
class Collider;
}

namespace game {

class WeaponInfo;

/// A landmine a buff places for its owner: snapped to the ground found within 2 units below, it blasts
/// with its weapon record's values when a character of another group than its owner's steps into its
/// trigger (`AutoTrigger`), when it is shot, or at the zone's completion when listed for it. It blasts
/// once and goes back to its pool at once.
///
/// Mended: a mine goes back to its pool, without a blast, once the game is back in the menu, so an armed
/// mine never outlives its battle; a mine whose weapon record is missing is inert (one warning naming its
/// `WeaponId`, no blast) and goes at the zone's completion or back in the menu.
///
/// Template fields: those of `PropBase`, "WeaponId" (the weapon record of the blast), "AutoTrigger"
/// (bool; true).
class PropLandmine : public engine::ComponentOf<PropLandmine, PropBase> {
public:
    int WeaponId = 0;
    bool AutoTrigger = true;

    PropLandmine();

    void Load(const nlohmann::json& fields);
    void Init(Actor* actor) override;
    /// Takes the place of the base's frame work: back in the menu the mine goes, without a blast.
    void OnUpdate() override;
    /// Blasts when it has not yet (an armed mine), then leaves the wave-clear list; an inert mine goes.
    void ForceDespawn() override;
    void OnTriggerEnter(engine::Collider& other) override;
    /// A shot sets it off once.
    void OnHit(const Hit& hit);
    /// The blast, then the mine goes back to its pool.
    void DoExplosion();

    bool HasExploded() const { return isHitted; }
    const std::shared_ptr<const game::WeaponInfo>& Weapon() const { return weaponInfo; }

private:
    void despawn();

    std::shared_ptr<const game::WeaponInfo> weaponInfo;
    bool isHitted = false;
};

}  // namespace game
