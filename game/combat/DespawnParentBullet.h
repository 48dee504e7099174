#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A hit box inside a projectile template (a rocket's box on the "Missile" layer): a projectile that
/// hits it shoots the projectile it belongs to down: that one explodes when its weapon explodes on hit
/// (and it has not yet), else it is removed.
class DespawnParentBullet : public engine::ComponentOf<DespawnParentBullet> {
public:
    /// Called by a projectile that hit this collider.
    void OnHit();
};

}  // namespace game
