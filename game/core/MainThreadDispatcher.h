#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/scene/Component.h"

namespace game::Utils {

/// The one way from another thread to the main thread: AddTask queues an action under a lock, and a
/// dispatcher in a running scene runs the queued actions in its next frame update, in the order they were
/// added, outside the lock. The queue is shared by every dispatcher: each action runs once, in whichever
/// dispatcher updates first. An action added by an action runs a frame later.
class MainThreadDispatcher : public engine::ComponentOf<MainThreadDispatcher> {
public:
    using Action = std::function<void()>;

    /// Queues an action; callable from any thread. It makes no dispatcher.
    static void AddTask(Action action);
    /// Queues an action that belongs to an object: it is dropped when the object is gone by the time it
    /// would run (the id is taken on the caller's thread, the object is looked up on the main thread).
    static void AddTask(engine::ObjectId target, Action action);

    /// The dispatcher, made on a new persistent node "Dispatcher" when there is none and a frame loop runs.
    static MainThreadDispatcher* Instance();
    /// Actions waiting for the next dispatcher update.
    static size_t PendingCount();

    /// Keeps its node across scene loads and becomes the instance.
    void Awake() override;
    /// Runs the actions queued so far, in order; one that throws is logged and the others still run.
    void Update() override;
    /// Drops every queued action and stops being the instance.
    void OnDestroy() override;

private:
    static std::mutex& Lock();
    static std::vector<Action>& Incoming();
    static std::vector<Action>& Running();
    static MainThreadDispatcher*& InstanceSlot();
};

}  // namespace game::Utils
