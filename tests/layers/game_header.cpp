// Compiled with an engine library's include path: a game header must not be found.
#include "game/core/OrderedMap.h"
