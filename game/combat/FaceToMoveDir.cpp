/*
 * Turns a node along its own displacement between frames.
 */
#include "game/combat/FaceToMoveDir.h"

#include "engine/core/Quat.h"
#include "engine/scene/Node.h"

namespace game {

void FaceToMoveDir::Start() {
    _last = GetNode()->Position();
}

void FaceToMoveDir::Update() {
    const glm::vec3 position = GetNode()->Position();
    // A zero displacement has no direction, so the old rotation stays.
    if (position == _last) return;
    GetNode()->SetRotation(engine::Quat::LookRotation(position - _last));
    _last = position;
}

}  // namespace game
