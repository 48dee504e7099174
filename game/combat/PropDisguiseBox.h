#pragma once

#include "game/combat/PropBase.h"

namespace game {

/// A disguise box a buff places over its owner: it follows the owner's position and faces its forward
/// direction every frame, as long as the summoning buff lets it live (or until the menu).
///
/// Template fields: those of `PropBase`.
class PropDisguiseBox : public engine::ComponentOf<PropDisguiseBox, PropBase> {
public:
    /// Follows the owner, then the base's frame work.
    void OnUpdate() override;
};

}  // namespace game
