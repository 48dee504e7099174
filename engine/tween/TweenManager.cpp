/*
 * Moves tweens through time and writes their values to nodes, setters and child tweens. Update
 * passes each frame's step to Goto, which works out the loop and the callbacks due; Render turns
 * that into an eased fraction and Apply writes it, coming back to Goto for the children of a
 * sequence. States live in reused slots found by index and generation. Killing marks a state and
 * changes its generation, and Sweep frees the slot at the end of the pass, so callbacks can create
 * or kill tweens while the lists are walked.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/LoopService.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Times within this of a boundary count as having reached it, so that frame steps that add up to a
// duration in floating point land on it rather than one frame later.
constexpr double kEpsilon = 1e-6;

// Generations are drawn from one counter for every loop's manager, so a handle kept from another loop (or
// a slot's earlier tween) never matches a live tween by accident.
uint32_t NextGeneration() {
    static uint32_t counter = 0;
    if (++counter == 0) ++counter;  // 0 is the empty handle's
    return counter;
}

// Callbacks are user code: a throw is logged here, so the rest of the pass and the tweens after
// this one still run.
template <typename... Args, typename F>
void Call(const F& callback, Args... args) {
    if (!callback) return;
    auto keep = callback;  // survives the callback replacing itself
    try {
        (*keep)(args...);
    } catch (const std::exception& error) {
        Log::Error("Tween callback failed: {}", error.what());
    } catch (...) {
        Log::Error("Tween callback failed");
    }
}

void CallPlain(const std::function<void()>& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& error) {
        Log::Error("Tween callback failed: {}", error.what());
    } catch (...) {
        Log::Error("Tween callback failed");
    }
}

// A swing of a punch at eased time t: `vibrato` half waves, each smaller than the one before, the ones
// that swing back past the start scaled by the elasticity.
float PunchWave(float t, int vibrato, float elasticity) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    const float n = static_cast<float>(std::max(vibrato, 1));
    // With vibrato 4, t = 0.375 gives phase 1.5, the peak of lobe 1: the sine is -1, the amplitude
    // 1 - 1/4 = 0.75, and the result -0.75 times the elasticity.
    const float phase = t * n;
    const int lobe = static_cast<int>(phase);
    const float amplitude = 1.0f - static_cast<float>(lobe) / n;
    float wave = std::sin(phase * 3.14159265358979f);  // negative on odd lobes
    if (lobe % 2 == 1) wave *= elasticity;
    return wave * amplitude;
}

// A pseudo-random unit-cube point for shake step k, from the tween's seed: a pure function of the time,
// so a shake shows the same offsets however its frames fall.
glm::vec3 ShakePoint(uint32_t seed, int k, int steps) {
    // The first and last points are zero, so a shake starts and ends at the rest value without a
    // jump.
    if (k <= 0 || k >= steps) return glm::vec3(0.0f);
    glm::vec3 point;
    for (int axis = 0; axis < 3; ++axis) {
        uint64_t x = (static_cast<uint64_t>(seed) << 32) ^ static_cast<uint64_t>(k * 3 + axis);
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        x ^= x >> 31;
        point[axis] = static_cast<float>(static_cast<double>(x >> 11) / 9007199254740992.0 * 2.0 - 1.0);
    }
    return point * (1.0f - static_cast<float>(k) / static_cast<float>(steps));
}

// Blends between neighbouring shake points. With vibrato 4 there are 5 steps; t = 0.5 gives phase
// 2.5, half way from point 2 to point 3. At t = 1 both points are zero.
glm::vec3 ShakeOffset(uint32_t seed, float t, int vibrato) {
    const int steps = std::max(vibrato, 1) + 1;
    const float phase = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(steps);
    const int k = static_cast<int>(phase);
    const float within = phase - static_cast<float>(k);
    return glm::mix(ShakePoint(seed, k, steps), ShakePoint(seed, k + 1, steps), within);
}

// A mask component of 1 takes the tweened value and 0 keeps the live one, so two tweens can drive
// different axes of one node.
glm::vec3 Masked(glm::vec3 live, glm::vec3 value, glm::vec4 mask) {
    return glm::mix(live, value, glm::vec3(mask));
}

}  // namespace

TweenManager::TweenManager(FrameLoop& loop) : loop_(loop) {}

TweenManager* TweenManager::Current(bool create) {
    return LoopService<TweenManager>::Current(create);
}

// Takes a freed slot before growing the table. The reference stays good while the table grows,
// since each state has its own allocation, but Sweep resets the state once the tween is killed.
TweenState& TweenManager::Create(TweenKind kind, double duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<TweenState>());
        slots_.back()->index = index;
        // A slot is in each of these lists at most once, so with this room Kill and Sweep push
        // without allocating.
        free_.reserve(slots_.size());
        dead_.reserve(slots_.size());
    }
    TweenState& state = *slots_[index];
    state.generation = NextGeneration();
    state.inUse = true;
    state.kind = kind;
    state.duration = duration;
    // Render hands the eased value on as timeline time, so the default ease would warp the timing
    // of a sequence's children.
    if (kind == TweenKind::Sequence || kind == TweenKind::Path) state.ease = Ease::Linear;
    // Relies on the punch and shake kinds standing together in the enum, from PunchPosition to
    // ShakeRotation.
    if (kind >= TweenKind::PunchPosition && kind <= TweenKind::ShakeRotation) state.ease = Ease::Linear;
    active_.push_back(index);
    return state;
}

// A handle stops matching as soon as its tween is killed, because Kill draws a new generation.
TweenState* TweenManager::Resolve(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    TweenState& state = *slots_[index];
    if (!state.inUse || state.killed || state.generation != generation) return nullptr;
    if (state.linked && !state.link.Get()) {
        Kill(state, false);
        return nullptr;
    }
    return &state;
}

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. Negative loops
// mean endless.
double TweenManager::FullDuration(const TweenState& state) {
    if (state.loops < 0) return std::numeric_limits<double>::infinity();
    return state.delay + state.duration * state.loops;
}

void TweenManager::Update() {
    // A step that is not a number would leave endless tweens looping for ever: such a frame stands still.
    const double scaled = std::isfinite(loop_.DeltaTime()) ? loop_.DeltaTime() : 0.0;
    const double unscaled = std::isfinite(loop_.UnscaledDeltaTime()) ? loop_.UnscaledDeltaTime() : 0.0;
    const size_t count = active_.size();  // tweens made during the pass start in the next one
    for (size_t i = 0; i < count; ++i) {
        // Read by index each time, since a callback that creates a tween can reallocate active_.
        // Nothing is erased from it before Sweep.
        TweenState& state = *slots_[active_[i]];
        if (state.killed || state.nested || !state.playing) continue;
        if (state.linked && !state.link.Get()) {
            Kill(state, false);
            continue;
        }
        if (state.complete) continue;  // kept at its end (auto-kill off)
        const double step = (state.ignoreTimeScale ? unscaled : scaled) * state.timeScale;
        Goto(state, state.total + step);
        // Checked after the callbacks: an onComplete that restarts the tween has cleared the flag,
        // and the tween lives on.
        if (state.complete && state.autoKill && !state.killed) Kill(state, false);
    }
    Sweep();
}

// Reads the start value when the delay has run out, not at creation, so a tween starts from
// wherever its target is by then. Goto calls it once per tween; Restart keeps the first value.
void TweenManager::Begin(TweenState& state) {
    Node* node = state.node;
    switch (state.kind) {
        case TweenKind::Position:
            state.from = glm::vec4(node->Position(), 0.0f);
            break;
        case TweenKind::LocalPosition:
        case TweenKind::PunchPosition:
        case TweenKind::ShakePosition:
            state.from = glm::vec4(node->LocalPosition(), 0.0f);
            break;
        case TweenKind::LocalScale:
        case TweenKind::PunchScale:
        case TweenKind::ShakeScale:
            state.from = glm::vec4(node->LocalScale(), 0.0f);
            break;
        case TweenKind::Rotation:
            state.rotationFrom = node->Rotation();
            break;
        case TweenKind::LocalRotation:
        case TweenKind::PunchRotation:
        case TweenKind::ShakeRotation:
            state.rotationFrom = node->LocalRotation();
            break;
        case TweenKind::Value:
            try {
                state.from = state.getter();
            } catch (const std::exception& error) {
                Log::Error("Tween getter failed: {}", error.what());
                state.from = state.to;
            }
            break;
        case TweenKind::Path:
        case TweenKind::Sequence:
            break;
    }
}

// Once the delay is over, a forward move runs onStart (first time only), the rendering, onUpdate,
// one onStepComplete per finished loop, then onComplete. Callbacks may kill the tween, hence the
// repeated checks of killed.
void TweenManager::Goto(TweenState& state, double time) {
    // With no duration each loop ends at 0, so the loop below would never stop.
    if (state.duration <= 0.0 && state.loops < 0) state.loops = 1;  // an endless loop of nothing
    time = std::clamp(time, 0.0, FullDuration(state));
    const bool forward = time >= state.total;
    state.total = time;
    if (time + kEpsilon < state.delay) {
        if (!forward && state.started) {
            state.completedLoops = 0;
            state.complete = false;
            Render(state, 0, 0.0);
        }
        return;
    }
    if (!state.started) {
        state.started = true;
        Begin(state);
        Call(state.onStart);
        if (state.killed) return;
    }
    const double local = std::max(time - state.delay, 0.0);
    if (!forward) {
        // A parent sequence going back: place the tween without callbacks.
        int loop = state.duration > 0.0 ? static_cast<int>(local / state.duration) : 0;
        if (state.loops >= 0) loop = std::min(loop, std::max(state.loops - 1, 0));
        state.completedLoops = loop;
        state.complete = false;
        Render(state, loop, std::min(local - loop * state.duration, state.duration));
        return;
    }
    int steps = 0;
    bool finished = false;
    // A long step may cross several loops: duration 1, 3 loops and local 2.5 render the ends of
    // loops 0 and 1, then loop 2 at 0.5. Rendering each end keeps a sequence's callbacks from
    // being skipped.
    while (!state.complete) {
        const int loop = state.completedLoops;
        const double loopEnd = (loop + 1) * state.duration;
        if (local + kEpsilon < loopEnd) {
            Render(state, loop, local - loop * state.duration);
            break;
        }
        Render(state, loop, state.duration);
        if (state.killed) return;
        ++state.completedLoops;
        ++steps;
        if (state.loops >= 0 && state.completedLoops >= state.loops) {
            finished = true;
            break;
        }
        // The children stand at their ends here and must go back before the timeline replays; a
        // yoyo sequence instead plays them backwards through RenderSequence.
        if (state.kind == TweenKind::Sequence && state.loopType == LoopType::Restart) Rewind(state);
    }
    if (state.killed) return;
    Call(state.onUpdate);
    for (int i = 0; i < steps && !state.killed; ++i) Call(state.onStepComplete);
    if (finished && !state.killed) {
        // Set before onComplete runs, so Complete called from inside it returns at once and
        // Restart can clear it.
        state.complete = true;
        Call(state.onComplete);
    }
}

void TweenManager::Render(TweenState& state, int loop, double position) {
    double fraction = state.duration > 0.0 ? std::clamp(position / state.duration, 0.0, 1.0) : 1.0;
    // Odd yoyo loops run backwards: position 0.5 of 2 gives 0.25, turned into 0.75. A curve, when
    // set, replaces the ease.
    if (state.loopType == LoopType::Yoyo && loop % 2 == 1) fraction = 1.0 - fraction;
    const float t = static_cast<float>(fraction);
    const float eased = state.curve ? state.curve->Evaluate(t) : EaseValue(state.ease, t);
    Apply(state, eased);
}

void TweenManager::Apply(TweenState& state, float eased) {
    Node* node = state.node;
    const glm::vec3 from(state.from);
    const glm::vec3 to(state.to);
    switch (state.kind) {
        case TweenKind::Position:
            node->SetPosition(Masked(node->Position(), glm::mix(from, to, eased), state.mask));
            break;
        case TweenKind::LocalPosition:
            node->SetLocalPosition(Masked(node->LocalPosition(), glm::mix(from, to, eased), state.mask));
            break;
        case TweenKind::LocalScale:
            node->SetLocalScale(Masked(node->LocalScale(), glm::mix(from, to, eased), state.mask));
            break;
        case TweenKind::Rotation:
            node->SetRotation(glm::slerp(state.rotationFrom, state.rotationTo, eased));
            break;
        case TweenKind::LocalRotation:
            node->SetLocalRotation(glm::slerp(state.rotationFrom, state.rotationTo, eased));
            break;
        case TweenKind::PunchPosition:
            node->SetLocalPosition(from + to * PunchWave(eased, state.vibrato, state.elasticity));
            break;
        case TweenKind::PunchScale:
            node->SetLocalScale(from + to * PunchWave(eased, state.vibrato, state.elasticity));
            break;
        case TweenKind::PunchRotation:
            node->SetLocalRotation(state.rotationFrom *
                                   Quat::Euler(to * PunchWave(eased, state.vibrato, state.elasticity)));
            break;
        case TweenKind::ShakePosition:
            node->SetLocalPosition(from + to * ShakeOffset(state.seed, eased, state.vibrato));
            break;
        case TweenKind::ShakeScale:
            node->SetLocalScale(from + to * ShakeOffset(state.seed, eased, state.vibrato));
            break;
        case TweenKind::ShakeRotation:
            node->SetLocalRotation(state.rotationFrom *
                                   Quat::Euler(to * ShakeOffset(state.seed, eased, state.vibrato)));
            break;
        case TweenKind::Path: {
            const Spline& path = *state.path;
            node->SetPosition(path.Evaluate(eased));
            // Waypoints reached since the last update, in the order the tween reaches them.
            int reached = -1;
            for (int i = 0; i < path.WaypointCount(); ++i) {
                if (path.WaypointFraction(i) <= eased + 1e-5f) reached = i;
            }
            // Steps one waypoint at a time, so a jump from 0 to 3 reports 1, 2 and 3, and going
            // back from 3 to 1 reports 2 and 1.
            while (state.waypoint != reached && !state.killed) {
                state.waypoint += state.waypoint < reached ? 1 : -1;
                Call(state.onWaypoint, state.waypoint);
            }
            break;
        }
        case TweenKind::Value:
            try {
                state.setter(glm::mix(state.from, state.to, eased));
            } catch (const std::exception& error) {
                Log::Error("Tween setter failed: {}", error.what());
            }
            break;
        case TweenKind::Sequence:
            RenderSequence(state, eased * state.duration);
            break;
    }
}

void TweenManager::RenderSequence(TweenState& sequence, double time) {
    const double from = sequence.sequenceTime;
    sequence.sequenceTime = time;
    if (time >= from) {
        for (size_t i = 0; i < sequence.items.size() && !sequence.killed; ++i) {
            const SequenceItem& item = sequence.items[i];
            if (item.child == SequenceItem::kNoChild) {
                // Fires once as time passes the start: a step from 0.9 to 1.1 covers an item at
                // 1.0, and the next step begins after it. The initial -1 lets an item at 0 fire.
                if (item.start - kEpsilon > from && item.start - kEpsilon <= time) CallPlain(item.callback);
                continue;
            }
            TweenState& child = *slots_[item.child];
            if (child.killed || (child.linked && !child.link.Get())) continue;
            const double local = time - item.start;
            // A finished child is left alone, so it does not overwrite a later child working on
            // the same target.
            if (local + kEpsilon < 0.0 || child.complete) continue;
            Goto(child, local);
        }
        return;
    }
    // Going back (a yoyo loop): children are placed in reverse order; callbacks fire going forward only.
    for (size_t i = sequence.items.size(); i-- > 0;) {
        const SequenceItem& item = sequence.items[i];
        if (item.child == SequenceItem::kNoChild) continue;
        TweenState& child = *slots_[item.child];
        if (child.killed || !child.started || (child.linked && !child.link.Get())) continue;
        const double local = std::max(time - item.start, 0.0);
        // The time is still past the child's end: for a child from 2 to 3, time 4 gives local 2
        // against a total of 1, so nothing changes until time drops below 3.
        if (child.total <= local) continue;
        Goto(child, local);
    }
}

// Goes from last to first, so where children share a target the earliest one's start value is
// written last and stands. An inner sequence rewinds its own children first.
void TweenManager::Rewind(TweenState& sequence) {
    for (size_t i = sequence.items.size(); i-- > 0;) {
        const SequenceItem& item = sequence.items[i];
        if (item.child == SequenceItem::kNoChild) continue;
        TweenState& child = *slots_[item.child];
        if (child.killed || !child.started || (child.linked && !child.link.Get())) continue;
        if (child.kind == TweenKind::Sequence) Rewind(child);
        Goto(child, 0.0);
        // A child with no length or delay already stands at 0, so Goto takes this as a forward
        // move and leaves it complete; the reset lets it play again.
        child.completedLoops = 0;
        child.complete = false;
    }
    sequence.sequenceTime = -1.0;
}

// Only marks the tween: its state stays readable for a Goto that may still be running on it, until
// Sweep. The new generation cuts off old handles at once.
void TweenManager::Kill(TweenState& state, bool complete) {
    if (state.killed || !state.inUse) return;
    if (complete && !state.complete) Complete(state);
    if (state.killed) return;
    state.killed = true;
    state.generation = NextGeneration();
    dead_.push_back(state.index);
    // Children are killed without completing, since a completed sequence has already moved them to
    // their ends.
    for (const SequenceItem& item : state.items) {
        if (item.child != SequenceItem::kNoChild) Kill(*slots_[item.child], false);
    }
}

void TweenManager::Complete(TweenState& state) {
    if (state.killed || state.complete) return;
    // After 4 finished loops an endless tween gets 5, so it ends with the current one and
    // FullDuration becomes finite.
    if (state.loops < 0) state.loops = state.completedLoops + 1;
    Goto(state, FullDuration(state));
}

void TweenManager::Restart(TweenState& state) {
    if (state.killed) return;
    if (state.started) {
        if (state.kind == TweenKind::Sequence) Rewind(state);
        // Back at the start without reporting the waypoints passed on the way back.
        auto onWaypoint = std::move(state.onWaypoint);
        Goto(state, 0.0);
        state.onWaypoint = std::move(onWaypoint);
    }
    state.total = 0.0;
    state.completedLoops = 0;
    state.complete = false;
    state.waypoint = -1;
    state.playing = true;
}

// The size is fixed before the loop, so tweens the operation creates are not visited; ones it
// kills stay in the list until Sweep.
int TweenManager::ForTarget(const Object* target, const std::function<void(TweenState&)>& operation) {
    if (!target) return 0;
    int count = 0;
    const size_t size = active_.size();
    for (size_t i = 0; i < size; ++i) {
        TweenState& state = *slots_[active_[i]];
        if (state.killed || state.nested || !state.linked || state.link.Get() != target) continue;
        operation(state);
        ++count;
    }
    return count;
}

// Killed and newly nested tweens stay listed until the next Sweep, so they are filtered out here.
int TweenManager::ActiveCount() const {
    int count = 0;
    for (uint32_t index : active_) {
        const TweenState& state = *slots_[index];
        if (!state.killed && !state.nested) ++count;
    }
    return count;
}

void TweenManager::Sweep() {
    if (!dead_.empty()) {
        for (uint32_t index : dead_) {
            TweenState& state = *slots_[index];
            const uint32_t generation = state.generation;
            // The slot keeps its timeline's room, so a sequence made again in it (a hit's number, a
            // button's bounce) builds without allocating.
            std::vector<SequenceItem> items = std::move(state.items);
            items.clear();
            state = TweenState();
            state.generation = generation;
            state.index = index;
            state.items = std::move(items);
            free_.push_back(index);
        }
        dead_.clear();
        // A freed index must leave active_ before Create hands it out again, or the slot would be
        // listed and advanced twice.
        listDirty_ = true;
    }
    if (!listDirty_) return;
    listDirty_ = false;
    std::erase_if(active_, [this](uint32_t index) {
        const TweenState& state = *slots_[index];
        return !state.inUse || state.killed || state.nested;
    });
}

}  // namespace engine
