#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class ThirdPersonCamera;

/// The root of the battle's camera rig: each frame it stands where the battle world's player stands, also
/// while the world is suspended, so the rig keeps up with the player through pauses and cut-scenes.
///
/// The shipped rig ("ScenePrefabs/SceneCamera") carries the third-person camera on this same node. While
/// that camera follows a character it places the node itself after every frame's updates, absolutely from
/// its target, and reads the node's pose of the last frame as its starting point (the scope lock eases
/// from it, the run between covers turns from it); moving the node to the player in between would throw
/// that away. So there the root is left where the camera put it and only `pos` is kept.
class CameraBase : public engine::ComponentOf<CameraBase> {
public:
    /// The last position copied from the player.
    glm::vec3 pos{0.0f};

    /// Finds the third-person camera of its node (the world's set-up adds one when the rig lacks it).
    void Start() override;
    void Update() override;

private:
    ComponentHandle<ThirdPersonCamera> _camera;
};

}  // namespace game
