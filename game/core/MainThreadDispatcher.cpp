/*
 * Carries work from other threads to the frame loop through two process-wide lists. AddTask
 * appends to the incoming list under the lock; Update moves that batch to the running list and
 * calls it with the lock released. The running list is not guarded, so Update and OnDestroy must
 * stay on one thread.
 */
#include "game/core/MainThreadDispatcher.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace game::Utils {

std::mutex& MainThreadDispatcher::Lock() {
    static std::mutex lock;
    return lock;
}

std::vector<MainThreadDispatcher::Action>& MainThreadDispatcher::Incoming() {
    static std::vector<Action> incoming;
    return incoming;
}

std::vector<MainThreadDispatcher::Action>& MainThreadDispatcher::Running() {
    static std::vector<Action> running;
    return running;
}

MainThreadDispatcher*& MainThreadDispatcher::InstanceSlot() {
    static MainThreadDispatcher* instance = nullptr;
    return instance;
}

void MainThreadDispatcher::AddTask(Action action) {
    std::lock_guard guard(Lock());
    Incoming().push_back(std::move(action));
}

void MainThreadDispatcher::AddTask(engine::ObjectId target, Action action) {
    // The lookup sits inside the queued wrapper, so it happens when Update calls it, not when the
    // task is added.
    AddTask([target, action = std::move(action)] {
        if (engine::Object::Resolve(target)) action();
    });
}

size_t MainThreadDispatcher::PendingCount() {
    std::lock_guard guard(Lock());
    return Incoming().size();
}

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    MainThreadDispatcher*& instance = InstanceSlot();
    if (!instance && engine::FrameLoop::Current()) {
        engine::Node* node = engine::Node::Create("Dispatcher");
        // Awake registers the new component as the instance.
        MainThreadDispatcher* made = node->AddComponent<MainThreadDispatcher>();
        // The reference already shows what Awake wrote to the slot; this assignment matters only
        // if Awake has not run yet.
        if (!instance) instance = made;
    }
    return instance;
}

void MainThreadDispatcher::Awake() {
    engine::Object::DontDestroyOnLoad(GetNode());
    InstanceSlot() = this;
}

void MainThreadDispatcher::Update() {
    std::vector<Action>& running = Running();
    {
        // Held only for the move: an action calling AddTask would otherwise lock this
        // non-recursive mutex twice on one thread.
        std::lock_guard guard(Lock());
        std::vector<Action>& incoming = Incoming();
        if (!incoming.empty()) {
            for (Action& action : incoming) running.push_back(std::move(action));
            incoming.clear();
        }
    }
    for (size_t index = 0; index < running.size(); ++index) {
        try {
            // Calling an empty std::function throws, so empty actions are skipped without a log
            // entry.
            if (running[index]) running[index]();
        } catch (const std::exception& e) {
            engine::Log::Error("MainThreadDispatcher: {}", e.what());
        } catch (...) {
            engine::Log::Error("MainThreadDispatcher: unknown exception");
        }
    }
    running.clear();
}

void MainThreadDispatcher::OnDestroy() {
    {
        std::lock_guard guard(Lock());
        Incoming().clear();
    }
    Running().clear();
    // A dispatcher replaced by a later Awake must leave its successor registered.
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

}  // namespace game::Utils
