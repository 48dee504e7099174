#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A projectile's visual effect object. Its flight and trail come with the projectiles' work.
class BulletFX : public engine::ComponentOf<BulletFX> {};

}  // namespace game
