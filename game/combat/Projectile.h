#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/combat/Hit.h"

namespace game {

/// A minimal straight-flying object: it moves along `Direction` at `Speed` and, the frame its flown
/// distance reaches `Distance`, delivers the prepared `Hit` to `Target` (as "OnHit", once) and is
/// destroyed half a second later. Whoever creates it sets the five fields; it flies from the start again
/// each time it is enabled.
class Projectile : public engine::ComponentOf<Projectile> {
public:
    float Speed = 10.0f;
    float Distance = 1.0f;
    glm::vec3 Direction{0.0f};
    engine::Handle<engine::Node> Target;
    game::Hit Hit;

    void OnEnable() override;
    void Update() override;

    float Flown() const { return _flown; }

private:
    float _flown = 0.0f;
    bool _arrived = false;
};

}  // namespace game
