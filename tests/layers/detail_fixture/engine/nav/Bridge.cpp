// Another engine module: refused.
#include "engine/physics/detail/PhysicsWorld.h"
