/*
 * Passes a hit on this box to the enclosing projectile, which then explodes or is removed.
 */
#include "game/combat/DespawnParentBullet.h"

#include "engine/scene/Node.h"
#include "game/combat/ProjectileScript.h"
#include "game/data/WeaponInfo.h"

namespace game {

void DespawnParentBullet::OnHit() {
    ProjectileScript* projectile = GetNode()->GetComponentInParent<ProjectileScript>(true);
    if (!projectile) return;
    // The null test must precede ExplodeOnHit, which is read through the pointer.
    if (projectile->IsHitted() || !projectile->WeaponInfo || !projectile->WeaponInfo->ExplodeOnHit)
        projectile->DoDestroy();
    else
        projectile->DoExplosion();
}

}  // namespace game
