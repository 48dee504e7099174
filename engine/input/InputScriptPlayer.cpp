/*
 * Plays one script at a time by turning its steps into queued input events. All state sits in one
 * static record that Tick advances: a step waits until it is due, then until its node or scene is
 * there, then acts, and an action spanning several frames resumes on the following ticks. At most
 * one step completes per tick. A step that cannot be carried out is logged, counted and passed
 * over, so the script goes on.
 */
#include "engine/input/InputScriptPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/TextFormat.h"
#include "engine/input/Input.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

struct Player {
    std::optional<InputScript> script;
    size_t index = 0;
    double startTime = 0.0;  // when the script started
    double readyTime = 0.0;  // when the current step became current
    // Empty until the current step is due and first checks its wait, so the time-out does not
    // include the delay before it.
    std::optional<double> waitStart;
    int part = 0;  // frames of a multi-frame action already played
    glm::vec2 from{0.0f}, to{0.0f};
    int errors = 0;
    InputScriptPlayer::NodeLocator locator;
};

Player& P() {
    static Player player;
    return player;
}

double Now() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->UnscaledTime() : 0.0;
}

Node* FindActive(const std::string& path) {
    FrameLoop* loop = FrameLoop::Current();
    Node* node = loop ? loop->Scenes().FindNode(path) : nullptr;
    // An inactive node counts as absent, both for waits and for touch targets.
    return node && node->ActiveInHierarchy() ? node : nullptr;
}

bool SceneLoaded(const std::string& name) {
    FrameLoop* loop = FrameLoop::Current();
    Scene* scene = loop ? loop->Scenes().GetSceneByName(name) : nullptr;
    return scene && scene->IsLoaded();
}

void Fail(const InputStep& step, const std::string& what) {
    Player& p = P();
    ++p.errors;
    Log::Error("Input script {0} line {1}: {2}", p.script->Source(), step.line, what);
}

std::optional<glm::vec2> Resolve(const InputStep& step, const InputTarget& target) {
    if (target.node.empty()) return target.point;
    Node* node = FindActive(target.node);
    if (!node) {
        Fail(step, "node '" + target.node + "' not found");
        return std::nullopt;
    }
    // Without a locator a node target has no point, and the step fails; plain points do not need
    // one.
    std::optional<glm::vec2> point = P().locator ? P().locator(*node) : std::nullopt;
    if (!point) Fail(step, "node '" + target.node + "' has no screen point");
    return point;
}

// Every per-step field is reset here. readyTime becomes the moment the previous step completed,
// which is what "after" counts from.
void Next() {
    Player& p = P();
    ++p.index;
    p.part = 0;
    p.waitStart.reset();
    p.readyTime = Now();
}

/// Plays the first or a following frame of the current step's action; true once the action is complete.
bool Act(const InputStep& step) {
    using A = InputStep::Action;
    Player& p = P();
    // Counted up before anything can return, so a nonzero part tells Tick that the action has
    // begun.
    const int part = p.part++;
    if (part == 0) {
        if (step.action == A::Tap || step.action == A::Down || step.action == A::Move ||
            step.action == A::Up || step.action == A::Drag) {
            auto point = Resolve(step, step.target);
            if (!point) return true;
            p.from = *point;
            if (step.action == A::Drag) {
                // Both ends are resolved before the finger goes down, so a missing end node leaves
                // no touch held. The points are then fixed, even if the nodes move.
                auto end = Resolve(step, step.to);
                if (!end) return true;
                p.to = *end;
            }
        }
        switch (step.action) {
            case A::Tap:
            case A::Down:
            case A::Drag:
                Input::InjectTouchDown(step.finger, p.from);
                // False for a tap or drag, whose remaining frames are played by the second switch.
                return step.action == A::Down;
            case A::Move:
                Input::InjectTouchMove(step.finger, p.from);
                return true;
            case A::Up:
                Input::InjectTouchUp(step.finger, p.from);
                return true;
            case A::Key:
            case A::KeyDown:
                Input::InjectKeyDown(step.key);
                return step.action == A::KeyDown;
            case A::KeyUp:
                Input::InjectKeyUp(step.key);
                return true;
            case A::Axis:
                Input::SetAxis(step.axis, step.value);
                return true;
            case A::None:
                return true;
        }
    }
    switch (step.action) {
        case A::Tap:
            Input::InjectTouchUp(step.finger, p.from);
            return true;
        case A::Key:
            Input::InjectKeyUp(step.key);
            return true;
        case A::Drag: {
            // With 10 frames, part 0 presses, part 1 moves a tenth of the way and part 10 reaches
            // the end and queues the lift: 11 ticks in all.
            float t = static_cast<float>(part) / static_cast<float>(step.frames);
            glm::vec2 at = p.from + (p.to - p.from) * Mathf::Clamp01(t);
            Input::InjectTouchMove(step.finger, at);
            if (part < step.frames) return false;
            Input::InjectTouchUp(step.finger, p.to);
            return true;
        }
        default:
            return true;
    }
}

}  // namespace

void InputScriptPlayer::Start(InputScript script) {
    Player& p = P();
    // The locator is carried over the reset, so it needs setting only once; the error count starts
    // again at 0.
    NodeLocator locator = std::move(p.locator);
    p = Player{};
    p.locator = std::move(locator);
    p.script = std::move(script);
    p.startTime = p.readyTime = Now();
}

void InputScriptPlayer::Stop() {
    // Only the script goes: the step index and error count stay readable until the next Start.
    P().script.reset();
}

bool InputScriptPlayer::IsPlaying() {
    const Player& p = P();
    return p.script && p.index < p.script->Steps().size();
}

int InputScriptPlayer::CurrentStep() {
    return static_cast<int>(P().index);
}

int InputScriptPlayer::ErrorCount() {
    return P().errors;
}

void InputScriptPlayer::SetNodeLocator(NodeLocator locator) {
    P().locator = std::move(locator);
}

void InputScriptPlayer::Tick() {
    Player& p = P();
    if (!IsPlaying()) return;
    // Refers into the stored script, which must therefore stay in place until Act returns.
    const InputStep& step = p.script->Steps()[p.index];
    const double now = Now();
    // An action under way skips the timing and wait checks, so it continues even if the awaited
    // node has gone.
    if (p.part > 0) {
        if (Act(step)) Next();
        return;
    }
    // With a start at 3.0, "at" 1.5 is due at 4.5; "after" 0.5 following a step completed at 6.0
    // is due at 6.5. The small tolerance below absorbs rounding in the summed times.
    const double due = step.at ? p.startTime + *step.at : p.readyTime + step.after;
    if (now + 1e-9 < due) return;
    if (step.wait != InputStep::Wait::None) {
        if (!p.waitStart) p.waitStart = now;
        const bool ready = step.wait == InputStep::Wait::Node ? FindActive(step.waitFor) != nullptr
                                                              : SceneLoaded(step.waitFor);
        if (!ready) {
            if (now - *p.waitStart >= step.timeout) {
                Fail(step, std::string(step.wait == InputStep::Wait::Node ? "node '" : "scene '") +
                               step.waitFor + "' never appeared within " + TextFormat::General(step.timeout) +
                               " s");
                // A timed-out step is left without playing its action.
                Next();
            }
            return;
        }
    }
    if (Act(step)) Next();
}

}  // namespace engine
