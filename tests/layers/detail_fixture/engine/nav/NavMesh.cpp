// Its own module: allowed.
#include "engine/nav/detail/NavWorld.h"
