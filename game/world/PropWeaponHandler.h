#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/actors/ComponentHandle.h"
#include "game/combat/PropBase.h"

namespace game {

class PropFlashHandler;

/// A weapon lying in the battle for the player to walk over: from 0.5 s after `Init` the player within
/// 1 unit of it collects it, from 6 s it flashes, at 10 s it is gone. Collecting it makes its weapon the
/// chosen one (`UserData::UpdateSelectedWeapon`: no ownership test and no save, as a weapon found in
/// battle is meant to be used there), asks the player's actor to change weapon, shows the reward effect
/// and drops the weapon chosen before in its place, as a new pick-up thrown up and away
/// ("Props/Weapons/Prop_WP_" + its id) with fresh timers.
///
/// When the template of the weapon chosen before is missing the swap is refused: the chosen weapon stays
/// as it is, the pick-up stays where it lies (collectable no more, gone at 10 s) and a warning names the
/// path.
///
/// Template fields: those of `PropBase`; the flashing is the `PropFlashHandler` on its node or below.
class PropWeaponHandler : public engine::ComponentOf<PropWeaponHandler, PropBase> {
public:
    /// How near the player must come to collect it.
    static constexpr float CollectRadius = 1.0f;
    /// The flashing of its mesh; when empty, `Init` takes the first `PropFlashHandler` on its node or below.
    ComponentHandle<PropFlashHandler> flashHandler;
    /// Seconds from `Init` until it flashes, is gone, may be collected.
    float warningTime = 6.0f;
    float life = 10.0f;
    float delay = 0.5f;
    float startTime = 0.0f;
    /// Collected (or refused): it is not collected again.
    bool isRewarding = false;
    int cacheWeaponId = 0;
    /// The flashing has begun.
    bool isWaning = false;

    /// Arms the pick-up with its weapon: timers from now, not collected, not flashing, the flash reset.
    void Init(int weaponId);
    /// The base's frame work (back in the menu the pick-up is destroyed), then collecting, flashing and
    /// the end of its life.
    void OnUpdate() override;
    /// The swap, once.
    void Reward();
};

}  // namespace game
