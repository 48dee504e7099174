#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Camera;
}

namespace game {

/// Keeps an effect turned like the battle camera: each frame, while a battle runs and the battle camera
/// exists, it copies the camera's Euler angles when they differ. In the main menu it does not turn. No
/// template fields.
class FaceToBattleCamera : public engine::ComponentOf<FaceToBattleCamera> {
public:
    /// The battle camera while a battle runs (the menu's state is not Ready) and the world has one; null
    /// otherwise.
    static engine::Camera* BattleCamera();
    /// Turns node like the battle camera when there is one and its Euler angles differ.
    static void FaceBattleCamera(engine::Node& node);

    void Update() override;
};

}  // namespace game
