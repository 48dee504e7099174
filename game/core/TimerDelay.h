#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace game {

/// Runs a task once after a delay of game time. The wait stands still while the time scale is 0, ends no
/// earlier than the next frame (also for a delay of 0) and cannot be cancelled. The calls run on the host
/// component, the boot loader once it has registered itself (SetHost); before that on a persistent node
/// "TimerDelay" made on first use. Pending calls end with their host.
class TimerDelay {
public:
    using Task = std::function<void()>;

    /// Schedules the task; a task that throws is logged and the other calls go on.
    static void Schedule(float delay, Task task);
    /// The same, for a task that belongs to an object: it does not run once the object is destroyed.
    static void Schedule(float delay, const engine::Object& owner, Task task);

    /// The component the calls run on (null lets the next call make its own host).
    static void SetHost(engine::Component* host);
    /// The current host, made when there is none and a frame loop runs (null without a frame loop).
    static engine::Component* Host();
};

}  // namespace game
