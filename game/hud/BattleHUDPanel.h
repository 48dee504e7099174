#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class AmmoBar;

/// The battle HUD. So far it holds the ammunition bars, one per weapon slot, and the scope overlay image;
/// the touch controls, the markers, the displays and the in-battle panels come with the HUD work.
class BattleHUDPanel : public engine::ComponentOf<BattleHUDPanel> {
public:
    /// The ammunition bars indexed by weapon slot id (0 light, 1 middle, 2 heavy); an entry may be none.
    std::vector<ComponentHandle<AmmoBar>> WeaponAmmoBars;

    /// The bar of a slot; null when the slot has none.
    AmmoBar* WeaponAmmoBar(int slotId) const;

    /// The scope overlay; the player's controller shows and hides it and sets its material's "_Alpha".
    engine::Handle<engine::Image> ImgScope;
};

}  // namespace game
