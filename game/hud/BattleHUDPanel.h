#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"

namespace game {

/// The battle HUD. So far it holds what the player's controller reads: the scope overlay image. The touch
/// controls, the markers, the displays and the in-battle panels come with the HUD work.
class BattleHUDPanel : public engine::ComponentOf<BattleHUDPanel> {
public:
    /// The scope overlay; the player's controller shows and hides it and sets its material's "_Alpha".
    engine::Handle<engine::Image> ImgScope;
};

}  // namespace game
