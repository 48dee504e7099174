#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A flashlight held by a character (also found below a weapon item). Its light comes with the combat work.
class Flashlight : public engine::ComponentOf<Flashlight> {};

}  // namespace game
