#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/WeaponType.h"

namespace game {

class CharacterMotor;

/// Base of every gun component. So far it holds what a character needs of the gun it carries: its kind,
/// its holder and its update. Firing, spread, ray set-up, loading and the gun's figures come with the
/// combat work.
///
/// Template fields: "Type" (`WeaponType` number 0-9), "SubId" (sub-identifier), "ShootType" (0 Once,
/// 1 Loop), "Aim" (node path of the aim reference), "LeftHandDefault" (node path of the support hand's
/// grip).
class BaseGun : public engine::ComponentOf<BaseGun> {
public:
    game::WeaponType Type = game::WeaponType::Pistol;
    int SubId = 0;
    game::ShootType ShootType = game::ShootType::Once;
    /// The motor that holds the gun (set by the motor every frame); none when nobody holds it.
    ComponentHandle<CharacterMotor> Character;
    /// The gun's aim reference (none: the gun has no aim point); its forward is compared with the aim
    /// direction, and the aim IK tests for a blocked aim from it.
    engine::Handle<engine::Node> Aim;
    /// Where the support hand grips the gun (none: the hand keeps its animated pose).
    engine::Handle<engine::Node> LeftHandDefault;

    virtual void Load(const nlohmann::json& fields);

    /// Bullets in the magazine (the magazine comes with the combat work).
    virtual int LoadedBulletsLeft() const { return 0; }

    /// Prepares the gun for the character that holds it.
    virtual void Init();
    /// The gun's own update: once per late update of its holder's motor, for the gun in hand.
    virtual void UpdateManually();
    /// No camera sees the holder any longer.
    virtual void OnInvisible();
    /// A camera sees the holder again.
    virtual void OnVisible();
};

}  // namespace game
