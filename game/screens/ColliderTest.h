#pragma once

#include "engine/scene/Component.h"

namespace game {

/// Developer test: logs the other object of every collision as an error line.
class ColliderTest : public engine::ComponentOf<ColliderTest> {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
