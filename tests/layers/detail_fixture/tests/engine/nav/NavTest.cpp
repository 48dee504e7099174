// The tests of its own module: allowed.
#include "engine/nav/detail/NavWorld.h"
