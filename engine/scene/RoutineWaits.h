#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Routine.h"

namespace engine {

/// What a started routine waits for (set by the wait awaiters, read by the scheduler).
enum class RoutineWait : unsigned char { None, Frame, Seconds, RealSeconds, EndOfFrame, PhysicsStep, Until };

/// Records a wait on the routine that awaits it; the scheduler resumes the routine when it is over.
void SetRoutineWait(Routine::Handle routine, RoutineWait kind, double seconds,
                    std::function<bool()> condition);

/// Base of the wait awaiters: always suspends, hands the wait to the scheduler.
struct RoutineWaitBase {
    /// Waits are never ready at once.
    bool await_ready() const noexcept { return false; }
    /// Nothing is returned.
    void await_resume() const noexcept {}
};

/// Waits seconds of game time: resumes no earlier than the next frame (also for 0 or less) and stands
/// still while the time scale is 0.
struct WaitSeconds : RoutineWaitBase {
    /// Waits the given game seconds.
    explicit WaitSeconds(float s) : seconds(s) {}
    /// Hands the wait to the scheduler.
    void await_suspend(Routine::Handle h) const { SetRoutineWait(h, RoutineWait::Seconds, seconds, {}); }
    /// The game seconds to wait.
    float seconds;
};

/// Waits seconds of real (unscaled) time; resumes no earlier than the next frame.
struct WaitRealSeconds : RoutineWaitBase {
    /// Waits the given real seconds.
    explicit WaitRealSeconds(float s) : seconds(s) {}
    /// Hands the wait to the scheduler.
    void await_suspend(Routine::Handle h) const { SetRoutineWait(h, RoutineWait::RealSeconds, seconds, {}); }
    /// The real seconds to wait.
    float seconds;
};

/// Waits until the routine phase of the next frame (after Update).
struct WaitFrame : RoutineWaitBase {
    /// Hands the wait to the scheduler.
    void await_suspend(Routine::Handle h) const { SetRoutineWait(h, RoutineWait::Frame, 0.0, {}); }
};

/// Waits until the end of this frame (after LateUpdate), or of the next one when already there.
struct WaitEndOfFrame : RoutineWaitBase {
    /// Hands the wait to the scheduler.
    void await_suspend(Routine::Handle h) const { SetRoutineWait(h, RoutineWait::EndOfFrame, 0.0, {}); }
};

/// Waits until after the next physics step (none run while the time scale is 0).
struct WaitPhysicsStep : RoutineWaitBase {
    /// Hands the wait to the scheduler.
    void await_suspend(Routine::Handle h) const { SetRoutineWait(h, RoutineWait::PhysicsStep, 0.0, {}); }
};

/// Waits until the condition is true; checked in the routine phase of each following frame.
struct WaitUntil : RoutineWaitBase {
    /// Waits for the condition.
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    /// Hands the wait to the scheduler.
    void await_suspend(Routine::Handle h) {
        SetRoutineWait(h, RoutineWait::Until, 0.0, std::move(condition));
    }
    /// The condition.
    std::function<bool()> condition;
};

/// Waits until a shared operation (anything with `bool IsDone() const`: a scene load, an HTTP request)
/// is done; continues at once when it already is.
template <typename Operation>
auto Await(std::shared_ptr<Operation> operation) {
    struct Awaiter {
        std::shared_ptr<Operation> operation;
        bool await_ready() const { return !operation || operation->IsDone(); }
        void await_suspend(Routine::Handle h) const {
            SetRoutineWait(h, RoutineWait::Until, 0.0, [op = operation] { return op->IsDone(); });
        }
        void await_resume() const noexcept {}
    };
    return Awaiter{std::move(operation)};
}

}  // namespace engine
