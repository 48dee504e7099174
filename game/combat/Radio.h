#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A held radio, a kind of tool a character can hold. Its use comes with the combat work.
class Radio : public engine::ComponentOf<Radio> {};

}  // namespace game
