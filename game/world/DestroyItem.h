#pragma once

#include <functional>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace game {

/// What a timed destroy does with its instance.
enum class DestroyType : int {
    /// Despawns the instance as a pooled scene object.
    Object = 0,
    /// Kills the instance's actor.
    Entity = 1,
};

/// One timed destroy of the battle hub: an object despawned (or an actor killed) after a delay counted
/// in physics-step time, with an optional callback run just before.
struct DestroyItem {
    /// From a counter that starts at 1.
    int Id = 0;
    engine::Handle<engine::Node> Instance;
    /// Seconds left.
    float Seconds = 0.0f;
    DestroyType Type = DestroyType::Object;
    std::function<void()> Callback;
    /// Cancelled or done: dropped without action.
    bool IsDestroyed = false;
};

}  // namespace game
