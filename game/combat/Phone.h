#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A held phone, a kind of tool a character can hold. Its use comes with the combat work.
class Phone : public engine::ComponentOf<Phone> {};

}  // namespace game
