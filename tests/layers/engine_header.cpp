// Compiled with an engine library's include path: an engine header is found.
#include "engine/core/Mathf.h"
