#pragma once

#include <functional>

#include "engine/tween/Tween.h"

namespace engine {

/// A tween made of tweens, intervals and callbacks placed on one timeline; it loops, delays, pauses and
/// ends like any tween. Build it in the frame it is created: tweens added later are refused. Items
/// given to a sequence are run by it (their own delays and loops count in their length) and end with it.
/// Callbacks fire when the timeline passes their time, in the order they were added.
class Sequence : public Tween {
public:
    /// An empty handle.
    Sequence() = default;
    /// A new empty sequence of the current frame loop.
    static Sequence Create();

    /// Places a tween at the end of the timeline.
    Sequence& Append(Tween tween);
    /// Places a tween at the start time of the last item added.
    Sequence& Join(Tween tween);
    /// Places a tween at a time (the timeline grows to hold it).
    Sequence& Insert(float time, Tween tween);
    /// Adds an empty stretch at the end of the timeline.
    Sequence& AppendInterval(float seconds);
    /// Adds a callback at the end of the timeline.
    Sequence& AppendCallback(std::function<void()> callback);
    /// Adds a callback at a time.
    Sequence& InsertCallback(float time, std::function<void()> callback);

private:
    using Tween::Tween;
};

}  // namespace engine
