#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace game {

/// Points an effect along its movement: it remembers its position at start, and each frame when the
/// position changed it turns its forward along the movement since the last position and remembers the
/// new one. No template fields.
class FaceToMoveDir : public engine::ComponentOf<FaceToMoveDir> {
public:
    void Start() override;
    void Update() override;

private:
    glm::vec3 _last{0.0f};
};

}  // namespace game
