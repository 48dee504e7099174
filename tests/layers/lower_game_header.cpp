// Compiled with a lower game library's include path: a core header is found.
#include "game/core/OrderedMap.h"
