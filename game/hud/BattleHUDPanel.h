#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class ActiveSkillBar;
class AmmoBar;
class GrenadeBar;

/// The battle HUD. So far it holds the ammunition bars, one per weapon slot, the throwable and skill bars,
/// the zoom button and the scope overlay image; the touch controls, the markers, the displays, the
/// in-battle panels and what `InitImage` resets come with the HUD work.
class BattleHUDPanel : public engine::ComponentOf<BattleHUDPanel> {
public:
    /// The ammunition bars indexed by weapon slot id (0 light, 1 middle, 2 heavy); an entry may be none.
    std::vector<ComponentHandle<AmmoBar>> WeaponAmmoBars;

    /// The bar of a slot; null when the slot has none.
    AmmoBar* WeaponAmmoBar(int slotId) const;
    /// The throwable slot's bar and the active skill's bar.
    ComponentHandle<game::GrenadeBar> GrenadeBar;
    ComponentHandle<ActiveSkillBar> SkillBar;
    /// The zoom button, shown while the gun in hand has a scope.
    engine::Handle<engine::Node> BtnZoom;

    /// Resets the HUD for a battle start or a relive.
    void InitImage();

    /// The scope overlay; the player's controller shows and hides it and sets its material's "_Alpha".
    engine::Handle<engine::Image> ImgScope;
    /// The drop icon the equipment and material pick-ups fly to (its count display comes with the HUD
    /// work).
    engine::Handle<engine::Image> ImgDrop;
};

}  // namespace game
