#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The scenery-change object of a map, made by the battle world's `Play`. So far `Init` only marks it
/// set up; the scenery changes between waves come with the scene mechanisms.
class SceneChangeController : public engine::ComponentOf<SceneChangeController> {
public:
    bool IsInitialised = false;
    void Init();
};

}  // namespace game
