// Compiled with the animation library's include path: its own headers and those of what it links are found.
#include "engine/anim/Animation.h"
#include "engine/render/VisibilityReceiver.h"
