#pragma once
// The game, with the directive indented: refused.
#if 1
#  include "engine/physics/detail/BulletBridge.h"
#endif
