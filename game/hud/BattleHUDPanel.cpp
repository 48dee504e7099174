#include "game/hud/BattleHUDPanel.h"

#include "game/hud/AmmoBar.h"

namespace game {

AmmoBar* BattleHUDPanel::WeaponAmmoBar(int slotId) const {
    if (slotId < 0 || slotId >= static_cast<int>(WeaponAmmoBars.size())) return nullptr;
    return WeaponAmmoBars[static_cast<size_t>(slotId)].Get();
}

// The displays it resets come with the HUD work.
void BattleHUDPanel::InitImage() {}

}  // namespace game
