// A benchmark: refused.
#include "engine/nav/detail/NavWorld.h"
