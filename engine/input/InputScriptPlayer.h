#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <optional>

#include "engine/input/InputScript.h"

namespace engine {

class Node;

/// Plays one input script through the injection API, a step at a time from the input hook (so a step's
/// events reach the same frame). A step waits for its time ("at" since the start, or "after" the previous
/// step, on the unscaled clock), then for its node to be active or its scene loaded; a wait that times out
/// is an error line naming the step's line and what never appeared, and the script goes on with the next
/// step. Touches on a node land on its screen centre, found by the node locator the UI sets.
class InputScriptPlayer {
public:
    /// Finds the screen point of a node (none when it has none).
    using NodeLocator = std::function<std::optional<glm::vec2>(Node& node)>;

    /// Starts playing a script (replacing one still playing).
    static void Start(InputScript script);
    /// Stops playing.
    static void Stop();
    /// True while steps remain.
    static bool IsPlaying();
    /// Index of the step being played (the step count once done).
    static int CurrentStep();
    /// Steps that failed (a wait timed out, a node was missing) since the last Start.
    static int ErrorCount();
    /// Sets how nodes are turned into screen points.
    static void SetNodeLocator(NodeLocator locator);
    /// Plays what is due this frame (the input hook calls it before Input::Update).
    static void Tick();
};

}  // namespace engine
