#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A kill volume: a character entering its trigger volume, or colliding with it, dies at once whatever
/// its group (the player and its friends as well as enemies). Only a collider on the character layer
/// whose node carries an `Actor` counts.
///
/// Template fields: none.
class Shrink : public engine::ComponentOf<Shrink> {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    static void Kill(engine::Node* node);
};

}  // namespace game
