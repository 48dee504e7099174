#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineEntry;

/// A resumable routine: a C++20 coroutine returning Routine. It does nothing until it is started with
/// Component::StartRoutine (which runs it at once up to its first wait) or awaited by another routine
/// (`co_await Child();`, which runs the child to its end before the parent continues).
///
/// Inside a routine, wait with `co_await WaitSeconds(2)`, `WaitRealSeconds`, `WaitFrame()`,
/// `WaitEndOfFrame()`, `WaitPhysicsStep()`, `WaitUntil(condition)` or `Await(operation)` (see
/// RoutineWaits.h). An exception that escapes a routine ends it (and its awaiting parents) and is logged
/// as an error. The coroutine frames are freed when the routine ends or is stopped.
///
/// A routine that is a member function of a component (or whose first parameter is a component) belongs
/// to that component as well as to the one that started it: when that component is destroyed or its node
/// becomes inactive, the routine ends there. Awaited by a routine of another component, it is cut off and
/// the awaiting routine goes on in the next frame's routine pass, where its `co_await` yields false.
class Routine {
public:
    /// The coroutine promise; not used directly.
    struct promise_type {
        /// The scheduler's record of the started routine this coroutine runs in.
        RoutineEntry* entry = nullptr;
        /// The awaiting parent routine, when this one was awaited.
        std::coroutine_handle<promise_type> parent;
        /// The Routine object in the parent's frame that owns this coroutine while it is awaited.
        Routine* holder = nullptr;
        /// An exception that escaped the coroutine, rethrown in the parent.
        std::exception_ptr exception;
        /// The component this coroutine is a member routine of (null for other coroutines).
        Component* owner = nullptr;
        /// True while the frame is counted among its owner's scheduled work (owner differs from the
        /// component that started the routine).
        bool counted = false;
        /// Cut off from its routine because its owner ended: never resumed again, freed by the scheduler.
        bool detached = false;

        /// A coroutine that belongs to no component.
        promise_type() = default;
        /// A member routine of a component (the component is the coroutine's first argument).
        template <typename Self, typename... Args>
        requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
        explicit promise_type(Self& self, Args&...)
            : owner(const_cast<Component*>(static_cast<const Component*>(&self))) {}

        /// Creates the Routine object owning this coroutine.
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        /// Routines start suspended.
        std::suspend_always initial_suspend() noexcept { return {}; }
        /// Ends a coroutine.
        struct FinalAwaiter {
            /// Always suspends at the end.
            bool await_ready() noexcept { return false; }
            /// Transfers to the parent, or back to the scheduler.
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            /// Never resumed.
            void await_resume() noexcept {}
        };
        /// At the end, control goes back to the awaiting parent (or to the scheduler).
        FinalAwaiter final_suspend() noexcept { return {}; }
        /// Routines return nothing.
        void return_void() {}
        /// Keeps the exception for the parent or the scheduler.
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    /// An empty routine.
    Routine() = default;
    /// Takes ownership of a coroutine.
    explicit Routine(Handle handle) : handle_(handle) {}
    /// Moves ownership.
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    /// Moves ownership.
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    /// Frees the coroutine frame when still owned.
    ~Routine();

    /// True when the routine holds a coroutine.
    bool Valid() const { return static_cast<bool>(handle_); }
    /// Gives up ownership of the coroutine.
    Handle Release() { return std::exchange(handle_, {}); }

    /// Awaiting a routine: ready only when it is empty or finished.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    /// Starts the child routine in the parent's place.
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    /// Rethrows the child's exception; true when the child ran to its end, false when it was cut off
    /// because its owner ended (or when it was empty).
    bool await_resume();

private:
    friend class RoutineScheduler;
    Handle handle_;
};

/// Identifies a started routine; used to stop it (through the component that started it) or ask whether
/// it still runs. A handle copied while a deep copy is built (a member of a component being cloned) comes
/// out empty: the copy's handle refers to none of the original's routines.
class RoutineHandle {
public:
    /// An empty handle.
    RoutineHandle() = default;
    /// A handle for the routine with this id.
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    /// Copies the handle (empty when copied into a clone).
    RoutineHandle(const RoutineHandle& other);
    /// Copies the handle (empty when copied into a clone).
    RoutineHandle& operator=(const RoutineHandle& other);
    /// The routine's id (0 for an empty handle).
    uint64_t Id() const { return id_; }
    /// True while the routine runs (in the current frame loop).
    bool IsRunning() const;
    /// True when the handle refers to a routine.
    explicit operator bool() const { return id_ != 0; }

private:
    uint64_t id_ = 0;
};

}  // namespace engine
