#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A hit collider of a character's body. Its owner, collider and offset come with the body-part work.
class BodyPart : public engine::ComponentOf<BodyPart> {};

}  // namespace game
