#include "game/hud/CrossHairHandler.h"

// The HUD work gives the crosshair its reactions; until then the component has no behaviour of its own.
