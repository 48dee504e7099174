#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Handle.h"
#include "game/combat/BaseMelee.h"

namespace game {

class IMeleeListener;

/// The melee weapon: a trigger collider on the weapon's object that, while a hit window is open, turns
/// each collider entering it into one hit per character (the receptor: the health behind a body part, else
/// the collider's object). It ignores its holder, shields and the body parts of its holder's allies.
/// Listeners (`IMeleeListener` components of the object) hear every window, hit and key moment.
///
/// Known limits: the trigger collider must be on the weapon's own object; a swing reaches only what
/// enters it while the window is open (something already inside when it opens is not hit).
class Melee : public engine::ComponentOf<Melee, BaseMelee> {
public:
    Melee();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    bool Request() override;
    void Begin() override;
    void End() override;
    void BeginScan() override;
    void EndScan() override;
    void Moment() override;

    bool IsAttacking() const { return _isAttacking; }
    bool IsScanning() const { return _isScanning; }

private:
    bool _isAttacking = false;
    bool _isScanning = false;
    float _cooldown = 0.0f;
    std::vector<engine::Handle<engine::Node>> _receptors;
    std::vector<IMeleeListener*> _listeners;
    engine::Handle<engine::Collider> _collider;
};

}  // namespace game
