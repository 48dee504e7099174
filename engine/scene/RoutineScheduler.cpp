/*
 * Keeps each started routine or delayed call as an entry and advances it when its wait is over.
 * Start runs a routine at once; later, RunPass asks Due and hands due entries to Resume, while new
 * waits return to the entry through SetWait. Ending has two stages: Kill and Cut only mark, and
 * Compact frees the frames once no routine or pass is active, so a routine can stop itself while
 * it runs. The routineCount_ of each component is raised and lowered here in pairs.
 */
#include "engine/scene/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"

namespace engine {

namespace {

std::string Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

RoutineScheduler::RoutineScheduler(FrameLoop& loop) : loop_(loop) {}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

// Compact has already emptied the coroutine, condition and call fields of a recycled entry. The
// returned reference survives growth of entries_, because the vector holds pointers.
RoutineEntry& RoutineScheduler::NewEntry(Component* owner) {
    std::unique_ptr<RoutineEntry> entry;
    if (!spare_.empty()) {
        entry = std::move(spare_.back());
        spare_.pop_back();
    } else {
        entry = std::make_unique<RoutineEntry>();
    }
    RoutineEntry& e = *entry;
    e.id = nextId_++;
    e.scheduler = this;
    e.owner = owner;
    e.wait = RoutineWait::None;
    e.dead = false;
    entries_.push_back(std::move(entry));
    if (owner) owner->routineCount_++;
    return e;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    RoutineEntry& e = NewEntry(owner);
    e.root = routine.Release();
    e.leaf = e.root;
    e.root.promise().entry = &e;
    Count(e.root.promise());
    // Copied now, because Collect can recycle the entry if the routine ends in its first run; the
    // handle then names a routine that is no longer running.
    uint64_t id = e.id;
    Resume(e);
    Collect();
    return RoutineHandle(id);
}

void RoutineScheduler::Stop(uint64_t id, const Component* owner) {
    for (auto& entry : entries_) {
        if (entry->id != id || entry->dead) continue;
        if (entry->owner != owner) {
            Log::Warning("StopRoutine on '{}': the routine belongs to another component and goes on",
                         owner ? owner->Name() : std::string());
            return;
        }
        Kill(*entry);
        break;
    }
    Collect();
}

void RoutineScheduler::StopAll(Component* owner, bool calls) {
    // The count includes this owner's frames awaited inside other components' routines, so at zero
    // no entry needs a visit.
    if (!owner || owner->routineCount_ == 0) return;
    for (auto& entry : entries_) {
        if (entry->dead) continue;
        if (entry->owner == owner) {
            if (calls || !entry->call) Kill(*entry);
            continue;
        }
        // The outermost frame of the owner in another component's routine: it and what it awaits end.
        Routine::Handle outermost;
        // The walk goes from leaf to root and keeps the last match. With root A awaiting B
        // awaiting C, and B and C owned by this component, it ends on B. A delayed call has no
        // frames and leaves outermost empty.
        for (Routine::Handle frame = entry->leaf; frame; frame = frame.promise().parent) {
            if (frame.promise().owner == owner) outermost = frame;
        }
        if (!outermost) continue;
        if (outermost == entry->root) {
            Kill(*entry);
        } else {
            Cut(*entry, outermost);
        }
    }
    // Frames are freed now unless a routine is running, so their locals go before their owner does.
    Collect();
}

void RoutineScheduler::StartCall(Component* owner, std::string name, double delaySeconds,
                                 double intervalSeconds, std::function<void()> call) {
    RoutineEntry& e = NewEntry(owner);
    e.call = std::move(call);
    e.name = std::move(name);
    e.interval = intervalSeconds;
    // Due also demands a later frame, so even a delay of 0 does not run the call at once.
    SetWait(e, RoutineWait::Seconds, delaySeconds, {});
}

void RoutineScheduler::CancelCalls(const Component* owner, const std::string_view* name) {
    for (auto& entry : entries_) {
        if (entry->owner == owner && entry->call && !entry->dead && (!name || entry->name == *name)) {
            Kill(*entry);
        }
    }
    Collect();
}

bool RoutineScheduler::HasCall(const Component* owner, const std::string_view* name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->owner == owner && e->call && !e->dead && (!name || e->name == *name);
    });
}

// An exception is logged and does not end a repeating call. The call may cancel itself: Kill only
// marks the entry, and the surrounding pass holds back the collection that would destroy the
// function being executed.
void RoutineScheduler::RunCall(RoutineEntry& entry) {
    try {
        entry.call();
    } catch (...) {
        Log::Error("Delayed call '{}' of {} on '{}' failed: {}", entry.name,
                   Component::TypeName(typeid(*entry.owner).name()), entry.owner->Name(),
                   Describe(std::current_exception()));
    }
    if (entry.dead) return;  // cancelled by the call itself
    if (entry.interval <= 0.0) {
        Kill(entry);
        return;
    }
    // The next time follows from the last one due, so that a repeating call does not drift.
    entry.until += entry.interval;
    // With interval 1 and a due time of 5.0 reached at 5.3, the next is 6.0. The mark permits one
    // call per frame, so after a long frame missed calls are made up one frame at a time.
    entry.mark = loop_.FrameCount();
}

void RoutineScheduler::Count(Routine::promise_type& frame) {
    if (frame.counted || !frame.owner || !frame.entry || frame.owner == frame.entry->owner) return;
    frame.counted = true;
    frame.owner->routineCount_++;
}

void RoutineScheduler::Uncount(Routine::promise_type& frame) {
    // The flag makes a second call harmless, as when a root ends in FinalAwaiter and Kill then
    // walks over it.
    if (!frame.counted) return;
    frame.counted = false;
    frame.owner->routineCount_--;
}

// If P awaits B awaits C and B is cut, C and B are detached and P becomes the leaf. Only B goes to
// orphans_, because destroying it also destroys the Routine object that owns C. The frame must not
// be the root, which has no parent to continue.
void RoutineScheduler::Cut(RoutineEntry& entry, Routine::Handle frame) {
    for (Routine::Handle inner = entry.leaf;; inner = inner.promise().parent) {
        Uncount(inner.promise());
        inner.promise().detached = true;
        if (inner == frame) break;
    }
    // The scheduler frees the cut frames now; the awaiting Routine object must not free them again.
    Routine::promise_type& cut = frame.promise();
    if (cut.holder) cut.holder->handle_ = {};
    cut.holder = nullptr;
    entry.leaf = cut.parent;
    entry.wait = RoutineWait::Frame;
    entry.mark = loop_.FrameCount();
    entry.condition = nullptr;
    orphans_.push_back(frame);
    dirty_ = true;
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const auto& e) { return e->id == id && !e->dead; });
}

int RoutineScheduler::RunningCount() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->dead && !e->call; }));
}

void RoutineScheduler::SetWait(RoutineEntry& entry, RoutineWait kind, double seconds,
                               std::function<bool()> condition) {
    entry.wait = kind;
    entry.condition = std::move(condition);
    switch (kind) {
        case RoutineWait::PhysicsStep:
            entry.mark = loop_.PhysicsStepCount();
            break;
        case RoutineWait::EndOfFrame:
            entry.mark = loop_.EndOfFramePassCount();
            break;
        default:
            entry.mark = loop_.FrameCount();
            break;
    }
    if (kind == RoutineWait::Seconds) entry.until = loop_.GameTime() + seconds;
    if (kind == RoutineWait::RealSeconds) entry.until = loop_.RealTime() + seconds;
}

bool RoutineScheduler::Due(const RoutineEntry& entry, RoutineWait pass) const {
    if (entry.dead) return false;
    if (pass == RoutineWait::PhysicsStep) {
        return entry.wait == RoutineWait::PhysicsStep && loop_.PhysicsStepCount() > entry.mark;
    }
    if (pass == RoutineWait::EndOfFrame) {
        return entry.wait == RoutineWait::EndOfFrame && loop_.EndOfFramePassCount() > entry.mark;
    }
    // The strict comparison keeps a condition from being tested in the frame that set it, and a
    // routine resumed in this frame from being resumed again by the same pass.
    if (loop_.FrameCount() <= entry.mark) return false;
    switch (entry.wait) {
        case RoutineWait::None:
        case RoutineWait::Frame:
            return true;
        case RoutineWait::Seconds:
            return loop_.GameTime() >= entry.until;
        case RoutineWait::RealSeconds:
            return loop_.RealTime() >= entry.until;
        case RoutineWait::Until:
            return entry.condition && entry.condition();
        default:
            return false;
    }
}

void RoutineScheduler::Resume(RoutineEntry& entry) {
    if (entry.call) {
        RunCall(entry);
        return;
    }
    entry.wait = RoutineWait::None;
    entry.mark = loop_.FrameCount();
    entry.condition = nullptr;
    // A depth rather than a flag: a routine that starts another nests Resume, and the inner Start
    // must not collect while the outer one runs.
    ++running_;
    entry.leaf.resume();
    --running_;
    if (entry.root.done()) {
        if (entry.root.promise().exception) {
            Log::Error("Routine of {} on '{}' ended by an exception: {}",
                       entry.owner ? Component::TypeName(typeid(*entry.owner).name()) : std::string("none"),
                       entry.owner ? entry.owner->Name() : std::string(),
                       Describe(entry.root.promise().exception));
        }
        Kill(entry);
    }
}

void RoutineScheduler::Kill(RoutineEntry& entry) {
    // The early return keeps the owner's count from dropping twice, for instance when a routine
    // stops itself and then finishes.
    if (entry.dead) return;
    entry.dead = true;
    if (entry.owner) entry.owner->routineCount_--;
    for (Routine::Handle frame = entry.leaf; frame; frame = frame.promise().parent) Uncount(frame.promise());
    dirty_ = true;
}

void RoutineScheduler::RunPass(RoutineWait pass) {
    bool outer = inPass_;
    inPass_ = true;
    // Entries started during the pass are appended and visited too, but a wait begun now is not
    // yet due. Indexing stays valid when the vector grows.
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& entry = *entries_[i];
        bool due = false;
        try {
            due = Due(entry, pass);
        } catch (const std::exception& e) {
            Log::Error("Routine condition of '{}' failed: {}", entry.owner ? entry.owner->Name() : "",
                       e.what());
            Kill(entry);
        }
        if (due) Resume(entry);
    }
    inPass_ = outer;
    // Only the outermost pass collects; a nested one would shift the entries the outer loop is
    // indexing.
    if (!inPass_) Collect();
}

void RoutineScheduler::RunFramePass() {
    RunPass(RoutineWait::Frame);
}

void RoutineScheduler::RunPhysicsPass() {
    RunPass(RoutineWait::PhysicsStep);
}

void RoutineScheduler::RunEndOfFramePass() {
    RunPass(RoutineWait::EndOfFrame);
}

void RoutineScheduler::Collect() {
    if (running_ == 0 && !inPass_ && dirty_) Compact();
}

void RoutineScheduler::Compact() {
    // Cleared first, so that entries killed by the destructors below are noted for a later
    // collection.
    dirty_ = false;
    scratch_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->dead) {
            scratch_.push_back(std::move(entries_[i]));
        } else {
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
    }
    entries_.resize(kept);
    // Destroying a frame runs destructors of its locals, which may start routines: entries_ is consistent
    // now, and the pass flag keeps such a start from compacting again while this loop runs.
    bool outer = inPass_;
    inPass_ = true;
    // Swapped out because a destructor may cut more frames, which would otherwise grow the vector
    // being iterated.
    orphanScratch_.swap(orphans_);
    for (Routine::Handle frame : orphanScratch_) frame.destroy();
    orphanScratch_.clear();
    for (auto& entry : scratch_) {
        // Awaited children go with the root, since each is owned by a Routine object in its
        // parent's frame.
        if (entry->root) entry->root.destroy();
        entry->root = {};
        entry->leaf = {};
        entry->owner = nullptr;
        entry->condition = nullptr;
        entry->call = nullptr;
        entry->name.clear();
        entry->interval = 0.0;
        spare_.push_back(std::move(entry));
    }
    scratch_.clear();
    inPass_ = outer;
}

void RoutineScheduler::Clear() {
    // Kill writes to the owner of each living entry, so those components must still exist here,
    // also when the destructor calls this.
    for (auto& entry : entries_) Kill(*entry);
    running_ = 0;
    inPass_ = false;
    Compact();
}

}  // namespace engine
