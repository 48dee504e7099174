#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A character's AI brain. So far it holds the character it currently fights; choosing and keeping that
/// threat and the brain's decisions come with the AI work.
class BaseBrain : public engine::ComponentOf<BaseBrain> {
public:
    /// The actor the brain currently fights; none while it fights nobody.
    ComponentHandle<Actor> _threat;
};

}  // namespace game
