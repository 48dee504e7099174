#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class CharacterMotor;

/// The battle HUD's active-skill bar: the character whose skill it shows. So far `Init` only keeps the
/// character; the icon, the charge display and the button that uses and cancels the skill come with the
/// HUD work.
class ActiveSkillBar : public engine::ComponentOf<ActiveSkillBar> {
public:
    /// The character whose active skill the bar shows.
    ComponentHandle<CharacterMotor> Motor;

    /// Refreshes the bar from the character's active skill.
    void Init();
};

}  // namespace game
