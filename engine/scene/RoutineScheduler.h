#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/scene/RoutineWaits.h"

namespace engine {

class Component;
class FrameLoop;
class RoutineScheduler;

/// The scheduler's record of one started routine, or of one delayed call (no coroutine, a call instead).
struct RoutineEntry {
    /// Unique id (RoutineHandle).
    uint64_t id = 0;
    /// The scheduler running it.
    RoutineScheduler* scheduler = nullptr;
    /// The owning component.
    Component* owner = nullptr;
    /// The started (outermost) coroutine, owned by the entry.
    Routine::Handle root;
    /// The innermost running coroutine (the one to resume).
    Routine::Handle leaf;
    /// What it waits for.
    RoutineWait wait = RoutineWait::None;
    /// Deadline of a timed wait (game or real seconds).
    double until = 0.0;
    /// Frame or pass counter at which the wait began.
    int64_t mark = 0;
    /// Condition of a WaitUntil or Await.
    std::function<bool()> condition;
    /// Stopped or finished; the frame is freed when no routine is running.
    bool dead = false;
    /// A delayed call: what it calls, under which name, and every how many game seconds (0: once).
    std::function<void()> call;
    std::string name;
    double interval = 0.0;
};

/// Runs the routines of a frame loop: starts them, resumes them in the frame, physics and end-of-frame
/// passes, stops them, and frees their coroutine frames.
class RoutineScheduler {
public:
    /// A scheduler reading the clocks of the loop.
    explicit RoutineScheduler(FrameLoop& loop);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts a routine for the owner, running it at once up to its first wait.
    RoutineHandle Start(Component* owner, Routine routine);
    /// Stops a routine of the owner (ignored when it already ended; refused with a warning when it is
    /// another component's).
    void Stop(uint64_t id, const Component* owner);
    /// Stops every routine of the owner, and cuts the owner's member routines out of the routines of
    /// other components that await them (those go on in the next frame's routine pass). With calls, the
    /// owner's delayed calls end too (the owner is going away).
    void StopAll(Component* owner, bool calls = false);
    /// Schedules a named call of the owner after delaySeconds of game time, then every intervalSeconds
    /// when that is positive.
    void StartCall(Component* owner, std::string name, double delaySeconds, double intervalSeconds,
                   std::function<void()> call);
    /// Cancels the owner's delayed calls with the name (every one of them when name is null).
    void CancelCalls(const Component* owner, const std::string_view* name);
    /// True while the owner has a delayed call with the name pending (any call when name is null).
    bool HasCall(const Component* owner, const std::string_view* name) const;
    /// True while the routine runs.
    bool IsRunning(uint64_t id) const;
    /// Number of running routines (delayed calls not counted).
    int RunningCount() const;

    /// Resumes routines waiting for a frame, seconds or a condition.
    void RunFramePass();
    /// Resumes routines waiting for a physics step.
    void RunPhysicsPass();
    /// Resumes routines waiting for the end of the frame.
    void RunEndOfFramePass();
    /// Records the wait of the routine the coroutine belongs to.
    void SetWait(RoutineEntry& entry, RoutineWait kind, double seconds, std::function<bool()> condition);
    /// Frees the frames of ended routines when no routine is running.
    void Collect();
    /// Stops and frees every routine.
    void Clear();

    /// Counts a coroutine frame among its owner's scheduled work when the owner is not the component
    /// that started the routine (so that the owner's end reaches it).
    static void Count(Routine::promise_type& frame);
    /// Takes a frame out of its owner's count again (it ended or was cut off).
    static void Uncount(Routine::promise_type& frame);

private:
    bool Due(const RoutineEntry& entry, RoutineWait pass) const;
    void Resume(RoutineEntry& entry);
    void RunCall(RoutineEntry& entry);
    RoutineEntry& NewEntry(Component* owner);
    void Kill(RoutineEntry& entry);
    void Cut(RoutineEntry& entry, Routine::Handle frame);
    void Compact();
    void RunPass(RoutineWait pass);

    FrameLoop& loop_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::vector<std::unique_ptr<RoutineEntry>> spare_;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<RoutineEntry>> scratch_;
    /// Frames cut off from their routines, freed at the next collection.
    std::vector<Routine::Handle> orphans_;
    std::vector<Routine::Handle> orphanScratch_;
    int running_ = 0;
    bool inPass_ = false;
    bool dirty_ = false;
};

}  // namespace engine
