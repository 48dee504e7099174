#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class CharacterMotor;

/// The battle HUD's throwable bar: the character whose grenades it shows. So far `Init` only keeps the
/// character; the icon, the count, the cool-down fill and the throw button come with the HUD work.
class GrenadeBar : public engine::ComponentOf<GrenadeBar> {
public:
    /// The character whose throwable slot the bar shows.
    ComponentHandle<CharacterMotor> Motor;

    /// Refreshes the bar from the character's throwable slot.
    void Init();
};

}  // namespace game
