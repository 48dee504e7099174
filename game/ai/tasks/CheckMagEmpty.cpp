/*
 * Tests the gun for null first, then its loaded bullets.
 */
#include "game/ai/tasks/CheckMagEmpty.h"

#include "game/combat/BaseGun.h"

namespace game {

bool CheckMagEmpty::OnCheck() {
    const BaseGun* gun = Agent()->Weapon.Gun();
    return !gun || gun->LoadedBulletsLeft() <= 0;
}

}  // namespace game
