/*
 * Links awaited coroutines into a chain and moves control along it: awaiting a child makes it the
 * entry's leaf and transfers to it, and its final suspension makes the parent the leaf again and
 * transfers back. The scheduler therefore only has to resume the leaf. Waits reach the entry
 * shared by the chain through SetRoutineWait.
 */
#include "engine/scene/Routine.h"

#include "engine/scene/FrameLoop.h"
#include "engine/scene/Handle.h"
#include "engine/scene/RoutineScheduler.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    RoutineScheduler::Uncount(promise);
    if (promise.detached) return std::noop_coroutine();
    if (promise.parent) {
        // The leaf moves up before the parent runs, because the parent's next wait is resumed
        // through it.
        if (promise.entry) promise.entry->leaf = promise.parent;
        return promise.parent;
    }
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    // A frame cut off from its routine starts nothing more; it only waits to be freed.
    if (parent.promise().detached) return std::noop_coroutine();
    promise_type& child = handle_.promise();
    child.parent = parent;
    child.holder = this;
    // Count does nothing for a frame without an entry, so the link must be set first.
    child.entry = parent.promise().entry;
    if (child.entry) {
        child.entry->leaf = handle_;
        RoutineScheduler::Count(child);
    }
    return handle_;
}

bool Routine::await_resume() {
    // Cut empties handle_ while the parent is suspended, which is how the parent learns that the
    // child was cut off.
    if (!handle_) return false;
    if (handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
    return true;
}

RoutineHandle::RoutineHandle(const RoutineHandle& other)
    : id_(HandleBase::CloneInProgress() ? 0 : other.id_) {}

RoutineHandle& RoutineHandle::operator=(const RoutineHandle& other) {
    id_ = HandleBase::CloneInProgress() ? 0 : other.id_;
    return *this;
}

bool RoutineHandle::IsRunning() const {
    FrameLoop* loop = FrameLoop::Current();
    return id_ != 0 && loop && loop->Routines().IsRunning(id_);
}

void SetRoutineWait(Routine::Handle routine, RoutineWait kind, double seconds,
                    std::function<bool()> condition) {
    if (routine.promise().detached) return;  // its routine goes on without it
    RoutineEntry* entry = routine.promise().entry;
    if (entry && entry->scheduler) entry->scheduler->SetWait(*entry, kind, seconds, std::move(condition));
}

}  // namespace engine
