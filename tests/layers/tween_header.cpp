// Compiled with the animation library's include path: a tween header must not be found (tweens sit above).
#include "engine/tween/Tween.h"
