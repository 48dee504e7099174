#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/IGunListener.h"

namespace game {

class Actor;
class BaseGun;
class CharacterMotor;

/// A gun's noise: each shot, empty pull and reload step is broadcast as a hostile, direct alert from the
/// component's position, credited to the gun holder's actor.
///
/// Template fields (alert ranges in world units; 0 or less sends nothing): "Fire" (default 20),
/// "EmptyFire" (20), "Reload" (10: ejecting, rechambering, pumping and starting a magazine load).
class GunAlerts : public engine::ComponentOf<GunAlerts>, public IGunListener {
public:
    float Fire = 20.0f;
    float EmptyFire = 20.0f;
    float Reload = 10.0f;

    void Load(const nlohmann::json& fields);
    void Awake() override;

    void OnEject() override;
    void OnRechamber() override;
    void OnPump() override;
    void OnFire(float delay) override;
    void OnEmptyFire() override;
    void OnMagazineLoadStart() override;

private:
    void alert(float range);

    ComponentHandle<BaseGun> _gun;
    ComponentHandle<CharacterMotor> _motor;
    ComponentHandle<game::Actor> _actor;
};

}  // namespace game
