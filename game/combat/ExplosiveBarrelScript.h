#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/Hit.h"

namespace engine {
class Template;
}

namespace game {

class Actor;
class WeaponInfo;

/// An explosive barrel of a battle scene (tagged "ExplosiveBarrel", so shots and blasts count it as
/// damageable). Once its `explode` flag is set it waits a short random delay, leaves its wreck, blasts
/// with the shared barrel weapon record (667) and removes itself; without that record it still leaves
/// the wreck and the blast effect but hurts nobody. It destroys itself when no battle runs.
///
/// Kept as the game has it: nothing in the game sets `explode`, `Owner`, `GroupId` or `currentHitStruct`
/// (whatever sets a barrel off sets them first); the blast's hits take the template's damage, and the
/// per-map attack of the barrel weapon (`MapAttack`) is worked out with each blast but not passed on.
///
/// Template fields: "minTime" and "maxTime" (delay range in seconds, >= 0; 0.05 and 0.25),
/// "explosionPrefab" and "destroyedBarrelPrefab" (template paths), "explosionRadius" (>= 0; 12.5) and
/// "explosionForce" (finite; 4000), kept on the component (the blast uses the record's values).
class ExplosiveBarrelScript : public engine::ComponentOf<ExplosiveBarrelScript> {
public:
    /// The shared barrel weapon record's id.
    static constexpr int BarrelWeaponId = 667;

    float minTime = 0.05f;
    float maxTime = 0.25f;
    std::shared_ptr<const engine::Template> explosionPrefab;
    std::shared_ptr<const engine::Template> destroyedBarrelPrefab;
    float explosionRadius = 12.5f;
    float explosionForce = 4000.0f;

    /// The barrel is to blow up.
    bool explode = false;
    ComponentHandle<Actor> Owner;
    int GroupId = 0;
    Hit currentHitStruct;

    void Load(const nlohmann::json& fields);
    void Update() override;

    /// Does nothing: a hit does not set a barrel off by itself.
    void OnTakeDamage(const game::WeaponInfo*) {}
    /// The blast routine.
    engine::Routine Explode();

    /// The barrel weapon's attack on the current map, the shared record left unchanged: `Attack` +
    /// floor(m x (m div 20) x `LevelAttackGrow`), m the selected map index capped at
    /// `StaticDatas::MaxEnemyHPGrowLevel`.
    static int MapAttack(const game::WeaponInfo& record);

    float RandomTime() const { return randomTime; }
    bool IsExploding() const { return routineStarted; }
    /// The attack the last blast worked out (0 before one).
    int LastMapAttack() const { return lastMapAttack_; }

private:
    float randomTime = 0.0f;
    bool routineStarted = false;
    int lastMapAttack_ = 0;
};

}  // namespace game
