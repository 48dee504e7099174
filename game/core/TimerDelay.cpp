/*
 * Puts delayed tasks on one shared host component, which does the waiting through its DelayCall.
 * The host sits in a function-local static handle that SetHost overwrites and Host fills on
 * demand, so both Schedule overloads end up on the same component.
 */
#include "game/core/TimerDelay.h"

#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"

namespace game {

namespace {

/// The host made when no loader has registered: a bare component on a persistent node.
class TimerDelayHost : public engine::ComponentOf<TimerDelayHost> {};

engine::Handle<engine::Component>& CurrentHost() {
    static engine::Handle<engine::Component> host;
    return host;
}

}  // namespace

void TimerDelay::SetHost(engine::Component* host) {
    CurrentHost() = host;
}

engine::Component* TimerDelay::Host() {
    auto& host = CurrentHost();
    // A handle to a destroyed component tests false, so a lost host is replaced here on the next
    // call.
    if (host) return host.Get();
    if (!engine::FrameLoop::Current()) return nullptr;
    engine::Node* node = engine::Node::Create("TimerDelay");
    // Without this a scene load would destroy the node and the calls pending on it.
    engine::Object::DontDestroyOnLoad(node);
    host = node->AddComponent<TimerDelayHost>();
    return host.Get();
}

void TimerDelay::Schedule(float delay, Task task) {
    engine::Component* host = Host();
    if (!host) {
        engine::Log::Warning("TimerDelay.Schedule: no frame loop runs, the task is dropped");
        return;
    }
    host->DelayCall("TimerDelay", delay, std::move(task));
}

void TimerDelay::Schedule(float delay, const engine::Object& owner, Task task) {
    // The closure keeps the owner's identity, not the reference, because the owner may be gone
    // when the delay ends.
    Schedule(delay, [owner = owner.Identity(), task = std::move(task)] {
        if (engine::Object::Resolve(owner)) task();
    });
}

}  // namespace game
