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
    enabled_ = enabled;
    if (node_ && node_->IsInScene()) {
        if (FrameLoop* loop = FrameLoop::Current()) loop->Refresh(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    FrameLoop* loop = FrameLoop::Current();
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

void Component::SendMessage(std::string_view name) {
    if (node_) node_->SendMessage(name);
}

void Component::AddHandler(MessageHandler handler) {
    for (auto& existing : handlers_) {
        if (existing.name == handler.name) {
            existing = std::move(handler);
            return;
        }
    }
    handlers_.push_back(std::move(handler));
}

void Component::Deliver(std::string_view name, std::type_index argType, void* argument) {
    for (const auto& handler : handlers_) {
        if (handler.name != name) continue;
        if (handler.argType == typeid(void)) {
            handler.invoke(*this, nullptr);
        } else if (argType == handler.argType) {
            handler.invoke(*this, argument);
        } else {
            Log::Error("Message '{}' to node '{}': handler of {} takes {} but the message carries {}", name,
                       Name(), TypeName(typeid(*this).name()), TypeName(handler.argType.name()),
                       argType == typeid(void) ? std::string("no argument") : TypeName(argType.name()));
        }
        return;
    }
}

std::string Component::TypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace engine
