#pragma once

#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"

namespace engine {

class FrameLoop;

/// What a tween changes.
enum class TweenKind : uint8_t {
    Position,
    LocalPosition,
    LocalScale,
    Rotation,
    LocalRotation,
    PunchPosition,
    PunchScale,
    PunchRotation,
    ShakePosition,
    ShakeScale,
    ShakeRotation,
    Path,
    Value,
    Sequence,
};

/// A callback shared with the call in progress, so that replacing it from inside itself is safe.
using TweenCallback = std::shared_ptr<const std::function<void()>>;

/// One place on a sequence's timeline: a tween (child slot) or a callback.
struct SequenceItem {
    static constexpr uint32_t kNoChild = UINT32_MAX;
    double start = 0.0;
    uint32_t child = kNoChild;
    std::function<void()> callback;
};

/// The state of one tween, kept in the manager's slot table. Hot fields first.
struct TweenState {
    uint32_t generation = 0;
    uint32_t index = 0;  // own slot
    bool inUse = false;
    bool killed = false;
    bool playing = true;
    bool started = false;
    bool complete = false;
    bool nested = false;
    bool autoKill = true;
    bool linked = false;
    bool ignoreTimeScale = false;
    TweenKind kind = TweenKind::Value;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    int completedLoops = 0;
    int vibrato = 10;
    int waypoint = -1;
    uint32_t seed = 0;
    float elasticity = 1.0f;
    double duration = 0.0;
    double delay = 0.0;
    double total = 0.0;  // time since the tween was begun, delay included
    double timeScale = 1.0;
    double sequenceTime = -1.0;  // sequences: the timeline time last rendered (-1: before the start)
    Node* node = nullptr;
    Handle<Object> link;
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    glm::vec4 mask{1.0f};  // components the tween changes; the others keep the target's live value
    glm::quat rotationFrom{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat rotationTo{1.0f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<const AnimationCurve> curve;
    std::shared_ptr<const Spline> path;
    std::function<glm::vec4()> getter;
    std::function<void(const glm::vec4&)> setter;
    TweenCallback onStart, onUpdate, onStepComplete, onComplete;
    std::shared_ptr<const std::function<void(int)>> onWaypoint;
    std::vector<SequenceItem> items;
    double lastItemStart = 0.0;
};

/// The tweens of one frame loop: a slot table of states, the list of running top-level tweens and the
/// pass that advances them, run as a poll hook of the loop (every frame, after Update). Made on first use
/// and gone with its loop. Internal to the tween facility; game code uses Tween and Sequence.
class TweenManager {
public:
    explicit TweenManager(FrameLoop& loop);
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The manager of the current frame loop; made when create is set and there is none (null without a
    /// frame loop).
    static TweenManager* Current(bool create);

    /// A new playing tween of a kind.
    TweenState& Create(TweenKind kind, double duration);
    /// The handle of a state.
    static Tween HandleOf(const TweenState& state) { return Tween(state.index, state.generation); }
    /// The live state behind a handle, or null (a tween whose link died is ended here, quietly).
    TweenState* Resolve(uint32_t index, uint32_t generation);
    /// The state in a slot.
    TweenState& At(uint32_t index) { return *slots_[index]; }
    /// Notes that tweens joined a sequence, so the running list drops them.
    void MarkNested() { listDirty_ = true; }

    /// Advances every playing tween by this frame's step (game or unscaled time).
    void Update();
    /// Moves a tween to a time since it began (delay included), rendering its value and, going forward,
    /// firing its callbacks.
    void Goto(TweenState& state, double time);
    /// Ends a tween (and the tweens of a sequence); with complete it first jumps to its end.
    void Kill(TweenState& state, bool complete);
    /// Jumps to the end and completes (an endless tween finishes its current loop).
    void Complete(TweenState& state);
    /// Back to the start, delay included, playing.
    void Restart(TweenState& state);
    /// Applies an operation to every active top-level tween linked to the object; returns how many.
    int ForTarget(const Object* target, const std::function<void(TweenState&)>& operation);
    /// Number of active top-level tweens.
    int ActiveCount() const;

private:
    void Begin(TweenState& state);
    void Render(TweenState& state, int loop, double position);
    void Apply(TweenState& state, float eased);
    void RenderSequence(TweenState& sequence, double time);
    void Rewind(TweenState& sequence);
    void Sweep();
    static double FullDuration(const TweenState& state);

    FrameLoop& loop_;
    std::vector<std::unique_ptr<TweenState>> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;
    std::vector<uint32_t> dead_;
    bool listDirty_ = false;
};

}  // namespace engine
