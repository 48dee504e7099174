#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/SceneManager.h"

namespace engine {

class Component;
class Node;
class Object;

/// Passes of a frame that engine facilities hook into (AddPhaseHook), in the order they run.
enum class FramePhase {
    /// Animators evaluate, after Update and the frame routines, before LateUpdate.
    Animation,
    /// Inverse kinematics, after LateUpdate (which may still move targets).
    IK,
    /// Cameras follow their targets once every pose is final.
    Camera,
    /// UI layout, last, with the cameras placed.
    UILayout,
};

/// The frame loop: scenes, clocks, routines, the per-frame callback lists and deferred destruction.
/// Step() runs one frame in this order:
///  1. input hooks;
///  2. pending Start calls;
///  3. the physics steps the accumulated game time allows (fixed step; none while the time scale is 0),
///     each: FixedUpdate, physics hooks, routines waiting for a physics step;
///  4. pending Start calls (components added since);
///  5. Update;
///  6. poll hooks (HTTP, scene loading);
///  7. routines waiting for a frame, seconds or a condition;
///  8. the animation phase;
///  9. LateUpdate;
/// 10. the IK, camera and UI layout phases, in that order;
/// 11. routines waiting for the end of the frame;
/// 12. deferred destruction (Destroy calls due now), removal of unloaded scenes.
/// Only components that override a callback are visited for it. The loop that is constructed first (or
/// made current) is the one static facades (Time, SceneManager::Current, Node::Create) use.
class FrameLoop {
public:
    /// Identifies a hook for removal.
    using HookId = int;

    /// A loop with frame and fixed steps of 1/60 s; becomes current when no loop is.
    FrameLoop();
    /// Destroys every scene (OnDisable, OnDestroy) and routine.
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    /// The current loop (null when none).
    static FrameLoop* Current();
    /// Makes this loop the current one.
    void MakeCurrent();

    /// Runs one frame of the configured frame step.
    void Step();
    /// Runs one frame lasting unscaledDelta real seconds (clamped to the maximum frame step for time). A
    /// negative frame lasts 0 s, and so does a NaN or infinite one (refused with a warning once per loop).
    void Step(float unscaledDelta);

    /// The scenes of this loop.
    SceneManager& Scenes() { return *scenes_; }
    /// The routines of this loop.
    RoutineScheduler& Routines() { return *routines_; }

    /// Scaled game time since start, in seconds.
    double GameTime() const { return gameTime_; }
    /// Unscaled time since start (sum of the clamped frame steps).
    double UnscaledTime() const { return unscaledTime_; }
    /// Real time since start (sum of the frame steps, unclamped).
    double RealTime() const { return realTime_; }
    /// This frame's scaled step (the fixed step during FixedUpdate).
    float DeltaTime() const { return inPhysics_ ? fixedStep_ : deltaTime_; }
    /// This frame's unscaled step.
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// The physics step.
    float FixedStep() const { return fixedStep_; }
    /// Sets the physics step (ignored when not positive; refused when not finite).
    void SetFixedStep(float step);
    /// The frame step Step() uses.
    float FrameStep() const { return frameStep_; }
    /// Sets the frame step Step() uses (ignored when not positive; refused when not finite).
    void SetFrameStep(float step);
    /// Longest frame step that counts for time (a longer frame is shortened), 1/3 s by default.
    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    /// Sets the longest frame step that counts for time (ignored when not positive; refused when not
    /// finite).
    void SetMaximumDeltaTime(float seconds);
    /// The time scale (1 normal, 0 stops game time and physics steps).
    float TimeScale() const { return timeScale_; }
    /// Sets the time scale (a negative, NaN or infinite value becomes 0 with a warning).
    void SetTimeScale(float scale);
    /// Frames begun so far: 1 during the first frame.
    int64_t FrameCount() const { return frameCount_; }
    /// Physics steps run so far.
    int64_t PhysicsStepCount() const { return physicsSteps_; }
    /// End-of-frame passes begun so far.
    int64_t EndOfFramePassCount() const { return endOfFramePasses_; }
    /// The requested frame rate (-1: platform default). Recorded for the window build; headless frames use
    /// the frame step.
    int TargetFrameRate() const { return targetFrameRate_; }
    /// Records the requested frame rate.
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    /// True while the physics steps run (FixedUpdate).
    bool InPhysicsStep() const { return inPhysics_; }

    /// Adds a hook run first in every frame (input).
    HookId AddInputHook(std::function<void()> hook);
    /// Adds a hook run in every physics step after FixedUpdate, with the step length.
    HookId AddPhysicsHook(std::function<void(float)> hook);
    /// Adds a hook run every frame after Update (HTTP polling, scene loading).
    HookId AddPollHook(std::function<void()> hook);
    /// Adds a hook run every frame in a phase; the hooks of one phase run in the order they were added.
    /// An empty hook is refused (returns 0) with an error line.
    HookId AddPhaseHook(FramePhase phase, std::function<void()> hook);
    /// Removes a hook.
    void RemoveHook(HookId id);

    /// Tells every active component the application was paused or resumed.
    void SendApplicationPause(bool paused);
    /// Tells every active component the application gained or lost focus.
    void SendApplicationFocus(bool focused);
    /// Tells every active component the application is quitting.
    void SendApplicationQuit();

    /// Number of components visited by Update each frame.
    int UpdateListSize() const;
    /// Number of components visited by FixedUpdate each physics step.
    int FixedUpdateListSize() const;
    /// Number of components visited by LateUpdate each frame.
    int LateUpdateListSize() const;

    /// Queues an object for destruction (used by Object::Destroy).
    void QueueDestroy(Object* object, float delaySeconds);
    /// Runs the destruction that is due now (also called at the end of each frame). Refused with an error
    /// line from inside a destruction pass (OnDisable, OnDestroy, an exit callback of a collider being
    /// destroyed, the loop's teardown): the running pass destroys what is queued meanwhile.
    void RunDestruction();
    /// Brings a component's callbacks in line with its node's state: Awake, OnEnable/OnDisable, lists.
    void Refresh(Component& component);
    /// Refreshes every component of a subtree (after activation changes or joining a scene).
    void RefreshTree(Node& node);
    /// Stops the routines of the subtree's components (node became inactive).
    void StopTreeRoutines(Node& node);
    /// Removes a component from every callback list and stops its routines (a component deleted outside
    /// the normal destruction path).
    void Forget(Component& component);
    /// Calls a component callback, logging an exception instead of letting it escape.
    template <typename F>
    static void Guard(Component& component, const char* what, F&& call);

private:
    /// A hook; frame hooks ignore the step they are given.
    struct Hook {
        HookId id = 0;
        std::function<void(float)> run;
    };
    using HookList = std::vector<std::shared_ptr<Hook>>;
    /// One list of components visited by a callback; removal leaves a hole (0) that the next pass closes.
    /// An entry is the component's address; in the frame lists its low bit (kNotStarted) marks a
    /// component whose Start has not run yet, so the pass skips it without touching the component.
    /// The frame lists (all but Start's) stay in the order the components were added to their nodes,
    /// whatever is disabled and enabled again: a component enabled waits in `pending` and is merged into
    /// its place before the next pass.
    struct CallbackList {
        std::vector<uintptr_t> items;
        std::vector<Component*> pending;
        int live = 0;
        bool holes = false;
    };
    struct Delayed {
        ObjectId object;
        double due;
    };
    enum ListKind { kStartList = 0, kUpdateList = 1, kFixedList = 2, kLateList = 3 };
    static constexpr uintptr_t kNotStarted = 1;
    static Component* EntryComponent(uintptr_t entry) {
        return reinterpret_cast<Component*>(entry & ~kNotStarted);
    }
    void MarkStarted(Component& component);

    void AddTo(ListKind kind, Component& component);
    void RemoveFrom(ListKind kind, Component& component);
    void Close(ListKind kind);
    void Merge(ListKind kind);
    void RunStarts();
    template <typename Call>
    void RunList(ListKind kind, const char* what, Call call);
    static void RunHooks(HookList& hooks, float step);
    void RunPhase(FramePhase phase);
    HookId AddHook(HookList& list, std::function<void(float)> run);
    void DestroyNow(Object* object);
    void DestroyNode(Node& node);
    void DestroyComponent(Component& component);
    std::vector<Node*> AllRoots() const;
    void BroadcastAll(const std::function<void(Component&)>& call);
    static void LogException(Component& component, const char* what);

    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<RoutineScheduler> routines_;
    CallbackList lists_[4];
    static constexpr int kPhaseCount = static_cast<int>(FramePhase::UILayout) + 1;
    HookList inputHooks_, physicsHooks_, pollHooks_;
    HookList phaseHooks_[kPhaseCount];
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> destroyBatch_;
    std::vector<Delayed> delayed_;
    HookId nextHook_ = 1;

    double gameTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double realTime_ = 0.0;
    double accumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedStep_ = 1.0f / 60.0f;
    float frameStep_ = 1.0f / 60.0f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    float timeScale_ = 1.0f;
    int64_t frameCount_ = 0;
    int64_t physicsSteps_ = 0;
    int64_t endOfFramePasses_ = 0;
    int targetFrameRate_ = -1;
    bool inPhysics_ = false;
    /// True while a destruction pass (or the teardown) runs.
    bool destroying_ = false;
};

template <typename F>
void FrameLoop::Guard(Component& component, const char* what, F&& call) {
    try {
        call();
    } catch (...) {
        LogException(component, what);
    }
}

}  // namespace engine
