// Compiled with the animation library's include path: a UI header must not be found (the UI sits above).
#include "engine/ui/CanvasGroup.h"
