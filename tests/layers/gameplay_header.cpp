// Compiled with a lower game library's include path: a gameplay header must not be found.
#include "game/world/GameWorld.h"
