#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A held tool. What a tool does when used comes with the combat work.
class Tool : public engine::ComponentOf<Tool> {};

}  // namespace game
