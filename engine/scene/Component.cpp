/*
 * Connects a component to the current FrameLoop, which runs its routines and timed calls and is
 * told when its enabled state changes. The functions look the loop up each time and do without it
 * when there is none. Starting a routine or call needs a node in a scene and is otherwise refused
 * with a warning. Messages are separate: SendMessage hands them to the node, and Deliver runs the
 * matching handler from the list that AddHandler fills.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {

Component::Component(const Component& other)
    : Object(other), enabled_(other.enabled_), handlers_(other.handlers_) {}

Component& Component::operator=(const Component& other) {
    Object::operator=(other);
    enabled_ = other.enabled_;
    handlers_ = other.handlers_;
    return *this;
}

Component::~Component() {
    bool listed = false;
    // A slot of 0 or more means the loop still lists this component. It must be forgotten then, or
    // when routines remain, so that the loop keeps no pointer to a destroyed object.
    for (int slot : slots_) listed = listed || slot >= 0;
    if (listed || routineCount_ > 0) {
        if (FrameLoop* loop = FrameLoop::Current()) loop->Forget(*this);
    }
}

const std::string& Component::Name() const {
    static const std::string none;
    return node_ ? node_->Name() : none;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before Refresh, so the loop is called with the new value in place. Outside a scene only
    // the flag changes.
    enabled_ = enabled;
    if (node_ && node_->IsInScene()) {
        if (FrameLoop* loop = FrameLoop::Current()) loop->Refresh(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    FrameLoop* loop = FrameLoop::Current();
    // A routine needs an active node, whereas ScheduleCall accepts an inactive one. Neither looks
    // at enabled_.
    if (!loop || !node_ || !node_->IsInScene() || !node_->ActiveInHierarchy() || node_->dying_ || dying_) {
        Log::Warning("Routine not started: node '{}' is not active in a scene", Name());
        return {};
    }
    return loop->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->Routines().Stop(handle.Id(), this);
}

void Component::StopAllRoutines() {
    if (FrameLoop* loop = FrameLoop::Current()) loop->Routines().StopAll(this);
}

void Component::DelayCall(std::string name, float delaySeconds, std::function<void()> call) {
    // Interval 0 stands for a call that does not repeat, which is why RepeatCall refuses it.
    ScheduleCall(std::move(name), delaySeconds, 0.0f, std::move(call));
}

void Component::RepeatCall(std::string name, float delaySeconds, float intervalSeconds,
                           std::function<void()> call) {
    // Written as a negation so that NaN is refused too.
    if (!(intervalSeconds > 0.0f)) {
        Log::Warning("Repeating call '{}' on '{}' not scheduled: its interval {} is not positive", name,
                     Name(), intervalSeconds);
        return;
    }
    ScheduleCall(std::move(name), delaySeconds, intervalSeconds, std::move(call));
}

void Component::ScheduleCall(std::string name, float delaySeconds, float intervalSeconds,
                             std::function<void()> call) {
    FrameLoop* loop = FrameLoop::Current();
    // An empty function is refused here as well, under the same warning.
    if (!loop || !node_ || !node_->IsInScene() || node_->dying_ || dying_ || !call) {
        Log::Warning("Delayed call '{}' not scheduled: node '{}' is not in a scene", name, Name());
        return;
    }
    loop->Routines().StartCall(this, std::move(name), delaySeconds, intervalSeconds, std::move(call));
}

void Component::CancelCall(std::string_view name) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->Routines().CancelCalls(this, &name);
}

void Component::CancelCalls() {
    // A null name means all of this component's calls, whatever they are called.
    if (FrameLoop* loop = FrameLoop::Current()) loop->Routines().CancelCalls(this, nullptr);
}

bool Component::IsCallPending(std::string_view name) const {
    FrameLoop* loop = FrameLoop::Current();
    return loop && loop->Routines().HasCall(this, &name);
}

bool Component::IsCallPending() const {
    FrameLoop* loop = FrameLoop::Current();
    return loop && loop->Routines().HasCall(this, nullptr);
}

void Component::SendMessage(std::string_view name) {
    if (node_) node_->SendMessage(name);
}

void Component::AddHandler(MessageHandler handler) {
    // Names stay unique: a later handler replaces the earlier one in its place, so Deliver can
    // stop at the first match.
    for (auto& existing : handlers_) {
        if (existing.name == handler.name) {
            existing = std::move(handler);
            return;
        }
    }
    handlers_.push_back(std::move(handler));
}

void Component::Deliver(std::string_view name, const MessageArgument& argument) {
    for (const auto& handler : handlers_) {
        if (handler.name != name) continue;
        // A handler without a parameter runs whatever the message carries.
        if (handler.argType == typeid(void)) {
            handler.invoke(*this, nullptr);
        } else if (argument.type != handler.argType) {
            // Types must match exactly: an int is not converted for a handler that takes a float.
            Log::Error(
                "Message '{}' to node '{}': handler of {} takes {} but the message carries {}", name, Name(),
                TypeName(typeid(*this).name()), TypeName(handler.argType.name()),
                argument.type == typeid(void) ? std::string("no argument") : TypeName(argument.type.name()));
        } else if (handler.changesArgument && !argument.writable) {
            Log::Error(
                "Message '{}' to node '{}': handler of {} takes {}& and may change it, but the message "
                "carries "
                "a const or temporary value",
                name, Name(), TypeName(typeid(*this).name()), TypeName(handler.argType.name()));
        } else {
            handler.invoke(*this, argument.value);
        }
        return;
    }
}

std::string Component::TypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts the null left by a failure.
    std::free(demangled);
    // The standard string's full name says nothing more than this.
    static const std::string longString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // The search goes on from the last replacement, so names nested in template arguments are
    // shortened too.
    for (size_t at = name.find(longString); at != std::string::npos; at = name.find(longString, at)) {
        name.replace(at, longString.size(), "std::string");
    }
    return name;
}

}  // namespace engine
