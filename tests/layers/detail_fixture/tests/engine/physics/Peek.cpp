// The tests of another module: refused.
#include <engine/nav/detail/NavWorld.h>
