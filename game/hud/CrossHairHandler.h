#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The crosshair of the equipped weapon, the root component of each template "UIPrefab/CrossHair/" + id
/// that the battle world puts under its crosshair holder whenever the player's weapon changes. So far it
/// only marks the template; spreading while firing, turning red on an enemy, the kill animation and the
/// reload ring come with the HUD work.
class CrossHairHandler : public engine::ComponentOf<CrossHairHandler> {};

}  // namespace game
