#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The scenery a boss zone shows and hides, on a node tagged "BossShowHideGameObjects" of a battle
/// scene. So far `Show` and `Hide` switch its node's children; the boss entrance comes with the scene
/// mechanisms.
class BossShowHideGameObjects : public engine::ComponentOf<BossShowHideGameObjects> {
public:
    void Show();
    void Hide();
};

}  // namespace game
