/*
 * Builds a sequence as a list of items, each a start time with either a child tween or a callback.
 * Append and Join only pick a start time, from duration and lastItemStart, and leave the checks
 * and the bookkeeping to Insert; AppendCallback does the same through InsertCallback. Building has
 * to be finished before the sequence starts, as later edits are dropped with a warning.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// The sequence's state while it may still be built (not begun), else null with a warning.
TweenState* Open(TweenState* state, const char* what) {
    // A null state passes through without a warning, so callers need one null test for both cases.
    if (state && state->started) {
        Log::Warning("Sequence {} ignored: the sequence has already begun", what);
        return nullptr;
    }
    return state;
}

double TimeOf(float seconds, const char* what) {
    // NaN needs its own test because NaN < 0 is false.
    if (std::isnan(seconds) || seconds < 0.0f) {
        Log::Warning("Sequence {} {} is not a non-negative number; 0 is used", what, seconds);
        return 0.0;
    }
    return seconds;
}

// Length of a tween placed in a sequence: its delay and all its loops (an endless one counts once).
double SpanOf(const TweenState& child) {
    // The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5.
    return child.delay + child.duration * std::max(child.loops, 1);
}

}  // namespace

Sequence Sequence::Create() {
    TweenManager* manager = TweenManager::Current(true);
    if (!manager) {
        Log::Error("Sequence made without a frame loop refused");
        return Sequence();
    }
    TweenState& state = manager->Create(TweenKind::Sequence, 0.0);
    return Sequence(state.index, state.generation);
}

Sequence& Sequence::Insert(float time, Tween tween) {
    TweenState* sequence = Open(State(), "insert");
    if (!sequence) return *this;
    TweenState* child = tween.State();
    // A nested tween already sits in an item list, and a sequence must not contain itself.
    if (!child || child->nested || child->started || child == sequence) {
        Log::Warning("Sequence insert ignored: the tween has ended, begun or belongs to a sequence");
        return *this;
    }
    if (child->loops < 0) {
        Log::Warning("Endless tween placed in a sequence plays one loop");
        // Written to the child itself, so its loop count agrees with the single loop SpanOf
        // measures.
        child->loops = 1;
    }
    const double start = TimeOf(time, "time");
    child->nested = true;
    child->playing = true;
    sequence->items.push_back({start, child->index, {}});
    sequence->lastItemStart = start;
    // An insert may end before the current end: with duration 5, a 2-second tween at 1 leaves 5,
    // while one at 4 gives 6.
    sequence->duration = std::max(sequence->duration, start + SpanOf(*child));
    TweenManager::Current(false)->MarkNested();
    return *this;
}

Sequence& Sequence::Append(Tween tween) {
    TweenState* sequence = State();
    // The 0 for a missing state is never used, since Insert then returns early.
    return Insert(sequence ? static_cast<float>(sequence->duration) : 0.0f, tween);
}

Sequence& Sequence::Join(Tween tween) {
    TweenState* sequence = State();
    return Insert(sequence ? static_cast<float>(sequence->lastItemStart) : 0.0f, tween);
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenState* sequence = Open(State(), "interval")) {
        // Set before duration grows, so the gap counts as the last item: with duration 3 and an
        // interval of 2, a following Join starts at 3 and an Append at 5.
        sequence->lastItemStart = sequence->duration;
        sequence->duration += TimeOf(seconds, "interval");
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    TweenState* sequence = State();
    return InsertCallback(sequence ? static_cast<float>(sequence->duration) : 0.0f, std::move(callback));
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    TweenState* sequence = Open(State(), "callback");
    if (!sequence || !callback) return *this;
    const double start = TimeOf(time, "time");
    sequence->items.push_back({start, SequenceItem::kNoChild, std::move(callback)});
    sequence->lastItemStart = start;
    // A callback has no length, so it extends the sequence no further than its own start.
    sequence->duration = std::max(sequence->duration, start);
    return *this;
}

}  // namespace engine
