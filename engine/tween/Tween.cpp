#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// A duration, delay or time scale as given, or 0 with a warning when it is negative or not a number.
double Sanitized(float value, const char* what) {
    if (std::isnan(value) || value < 0.0f) {
        Log::Warning("Tween {} {} is not a non-negative number; 0 is used", what, value);
        return 0.0;
    }
    return value;
}

// A tween of a node's transform, linked to the node; empty (with an error) for a null node or no loop.
TweenState* NewNodeTween(Tween& handle, TweenKind kind, Node* node, float duration) {
    if (!node) {
        Log::Error("Tween of a null node refused");
        return nullptr;
    }
    TweenManager* manager = TweenManager::Current(true);
    if (!manager) {
        Log::Error("Tween made without a frame loop refused");
        return nullptr;
    }
    TweenState* state = &manager->Create(kind, Sanitized(duration, "duration"));
    handle = TweenManager::HandleOf(*state);
    state->node = node;
    state->link = static_cast<Object*>(node);
    state->linked = true;
    return state;
}

Tween VectorTween(TweenKind kind, Node* node, glm::vec3 to, float duration,
                  glm::vec4 mask = glm::vec4(1.0f)) {
    Tween handle;
    if (TweenState* state = NewNodeTween(handle, kind, node, duration)) {
        state->to = glm::vec4(to, 0.0f);
        state->mask = mask;
    }
    return handle;
}

Tween RotationTween(TweenKind kind, Node* node, glm::vec3 euler, float duration) {
    Tween handle;
    if (TweenState* state = NewNodeTween(handle, kind, node, duration))
        state->rotationTo = Quat::Euler(euler);
    return handle;
}

Tween PunchTween(TweenKind kind, Node* node, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    Tween handle;
    if (TweenState* state = NewNodeTween(handle, kind, node, duration)) {
        state->to = glm::vec4(punch, 0.0f);
        state->vibrato = std::max(vibrato, 1);
        state->elasticity = std::isnan(elasticity) ? 1.0f : std::clamp(elasticity, 0.0f, 1.0f);
    }
    return handle;
}

Tween ShakeTween(TweenKind kind, Node* node, float duration, glm::vec3 strength, int vibrato) {
    Tween handle;
    if (TweenState* state = NewNodeTween(handle, kind, node, duration)) {
        state->to = glm::vec4(strength, 0.0f);
        state->vibrato = std::max(vibrato, 1);
        state->seed = Random::NextUInt();
    }
    return handle;
}

Tween ValueTween(std::function<glm::vec4()> getter, std::function<void(const glm::vec4&)> setter,
                 glm::vec4 end, float duration) {
    TweenManager* manager = TweenManager::Current(true);
    if (!manager) {
        Log::Error("Tween made without a frame loop refused");
        return Tween();
    }
    TweenState* state = &manager->Create(TweenKind::Value, Sanitized(duration, "duration"));
    state->getter = std::move(getter);
    state->setter = std::move(setter);
    state->to = end;
    return TweenManager::HandleOf(*state);
}

template <typename T>
TweenCallback Shared(std::function<T> callback) {
    if (!callback) return nullptr;
    return std::make_shared<const std::function<T>>(std::move(callback));
}

}  // namespace

TweenState* Tween::State() const {
    TweenManager* manager = TweenManager::Current(false);
    return manager ? manager->Resolve(index_, generation_) : nullptr;
}

Tween Tween::Move(Node* node, glm::vec3 position, float duration) {
    return VectorTween(TweenKind::Position, node, position, duration);
}

Tween Tween::LocalMove(Node* node, glm::vec3 position, float duration) {
    return VectorTween(TweenKind::LocalPosition, node, position, duration);
}

Tween Tween::LocalMoveX(Node* node, float x, float duration) {
    return VectorTween(TweenKind::LocalPosition, node, glm::vec3(x, 0.0f, 0.0f), duration,
                       glm::vec4(1, 0, 0, 0));
}

Tween Tween::LocalMoveY(Node* node, float y, float duration) {
    return VectorTween(TweenKind::LocalPosition, node, glm::vec3(0.0f, y, 0.0f), duration,
                       glm::vec4(0, 1, 0, 0));
}

Tween Tween::Rotate(Node* node, glm::vec3 euler, float duration) {
    return RotationTween(TweenKind::Rotation, node, euler, duration);
}

Tween Tween::LocalRotate(Node* node, glm::vec3 euler, float duration) {
    return RotationTween(TweenKind::LocalRotation, node, euler, duration);
}

Tween Tween::Scale(Node* node, glm::vec3 scale, float duration) {
    return VectorTween(TweenKind::LocalScale, node, scale, duration);
}

Tween Tween::Scale(Node* node, float scale, float duration) {
    return VectorTween(TweenKind::LocalScale, node, glm::vec3(scale), duration);
}

Tween Tween::PunchPosition(Node* node, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(TweenKind::PunchPosition, node, punch, duration, vibrato, elasticity);
}

Tween Tween::PunchScale(Node* node, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(TweenKind::PunchScale, node, punch, duration, vibrato, elasticity);
}

Tween Tween::PunchRotation(Node* node, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(TweenKind::PunchRotation, node, punch, duration, vibrato, elasticity);
}

Tween Tween::ShakePosition(Node* node, float duration, glm::vec3 strength, int vibrato) {
    return ShakeTween(TweenKind::ShakePosition, node, duration, strength, vibrato);
}

Tween Tween::ShakeScale(Node* node, float duration, glm::vec3 strength, int vibrato) {
    return ShakeTween(TweenKind::ShakeScale, node, duration, strength, vibrato);
}

Tween Tween::ShakeRotation(Node* node, float duration, glm::vec3 strength, int vibrato) {
    return ShakeTween(TweenKind::ShakeRotation, node, duration, strength, vibrato);
}

Tween Tween::MovePath(Node* node, std::shared_ptr<const Spline> path, float duration) {
    Tween handle;
    if (!path) path = std::make_shared<const Spline>();
    if (TweenState* state = NewNodeTween(handle, TweenKind::Path, node, duration))
        state->path = std::move(path);
    return handle;
}

Tween Tween::MovePath(Node* node, std::vector<glm::vec3> waypoints, float duration) {
    return MovePath(node, std::make_shared<const Spline>(std::move(waypoints)), duration);
}

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    if (!getter || !setter) {
        Log::Error("Value tween without a getter and a setter refused");
        return Tween();
    }
    return ValueTween([getter = std::move(getter)] { return glm::vec4(getter(), 0.0f, 0.0f, 0.0f); },
                      [setter = std::move(setter)](const glm::vec4& v) { setter(v.x); },
                      glm::vec4(end, 0.0f, 0.0f, 0.0f), duration);
}

Tween Tween::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                float duration) {
    if (!getter || !setter) {
        Log::Error("Value tween without a getter and a setter refused");
        return Tween();
    }
    return ValueTween([getter = std::move(getter)] { return glm::vec4(getter(), 0.0f, 0.0f); },
                      [setter = std::move(setter)](const glm::vec4& v) { setter(glm::vec2(v)); },
                      glm::vec4(end, 0.0f, 0.0f), duration);
}

Tween Tween::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                float duration) {
    if (!getter || !setter) {
        Log::Error("Value tween without a getter and a setter refused");
        return Tween();
    }
    return ValueTween([getter = std::move(getter)] { return glm::vec4(getter(), 0.0f); },
                      [setter = std::move(setter)](const glm::vec4& v) { setter(glm::vec3(v)); },
                      glm::vec4(end, 0.0f), duration);
}

Tween Tween::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                float duration) {
    if (!getter || !setter) {
        Log::Error("Value tween without a getter and a setter refused");
        return Tween();
    }
    return ValueTween(
        std::move(getter), [setter = std::move(setter)](const glm::vec4& v) { setter(v); }, end, duration);
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenState* state = State()) {
        state->ease = ease;
        state->curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
    if (TweenState* state = State()) state->curve = std::make_shared<const AnimationCurve>(std::move(curve));
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenState* state = State()) {
        state->loops = loops < 0 ? -1 : std::max(loops, 1);
        state->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenState* state = State()) state->delay = Sanitized(seconds, "delay");
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (TweenState* state = State()) state->ignoreTimeScale = ignore;
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    if (TweenState* state = State()) state->timeScale = Sanitized(scale, "time scale");
    return *this;
}

Tween& Tween::SetLink(const Object* object) {
    if (TweenState* state = State()) {
        state->link = const_cast<Object*>(object);
        state->linked = object != nullptr;
    }
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (TweenState* state = State()) state->autoKill = autoKill;
    return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
    if (TweenState* state = State()) state->onStart = Shared(std::move(callback));
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenState* state = State()) state->onUpdate = Shared(std::move(callback));
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (TweenState* state = State()) state->onStepComplete = Shared(std::move(callback));
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenState* state = State()) state->onComplete = Shared(std::move(callback));
    return *this;
}

Tween& Tween::OnWaypoint(std::function<void(int)> callback) {
    if (TweenState* state = State()) {
        state->onWaypoint =
            callback ? std::make_shared<const std::function<void(int)>>(std::move(callback)) : nullptr;
    }
    return *this;
}

Tween& Tween::ChangePath(std::shared_ptr<const Spline> path) {
    TweenState* state = State();
    if (!state || state->kind != TweenKind::Path || !path) return *this;
    state->path = std::move(path);
    state->waypoint = std::min(state->waypoint, state->path->WaypointCount() - 1);
    return *this;
}

namespace {

// The manager and state of a top-level tween, or null (with a warning for a tween inside a sequence).
TweenState* Controllable(const Tween& tween, TweenState* state, const char* what) {
    (void)tween;
    if (state && state->nested) {
        Log::Warning("Tween {} ignored: a tween inside a sequence is controlled through its sequence", what);
        return nullptr;
    }
    return state;
}

}  // namespace

void Tween::Kill(bool complete) {
    if (TweenState* state = Controllable(*this, State(), "kill"))
        TweenManager::Current(false)->Kill(*state, complete);
}

void Tween::Pause() {
    if (TweenState* state = Controllable(*this, State(), "pause")) state->playing = false;
}

void Tween::Play() {
    if (TweenState* state = Controllable(*this, State(), "play")) state->playing = true;
}

void Tween::Restart() {
    if (TweenState* state = Controllable(*this, State(), "restart"))
        TweenManager::Current(false)->Restart(*state);
}

void Tween::Complete() {
    TweenState* state = Controllable(*this, State(), "complete");
    if (!state) return;
    TweenManager* manager = TweenManager::Current(false);
    manager->Complete(*state);
    if (state->complete && state->autoKill) manager->Kill(*state, false);
}

bool Tween::IsActive() const {
    return State() != nullptr;
}

bool Tween::IsPlaying() const {
    const TweenState* state = State();
    return state && state->playing && !state->complete;
}

bool Tween::IsStarted() const {
    const TweenState* state = State();
    return state && state->started;
}

int Tween::CompletedLoops() const {
    const TweenState* state = State();
    return state ? state->completedLoops : 0;
}

float Tween::Elapsed() const {
    const TweenState* state = State();
    return state ? static_cast<float>(std::max(state->total - state->delay, 0.0)) : 0.0f;
}

float Tween::Duration() const {
    const TweenState* state = State();
    return state ? static_cast<float>(state->duration) : 0.0f;
}

int Tween::KillTarget(const Object* target, bool complete) {
    TweenManager* manager = TweenManager::Current(false);
    if (!manager) return 0;
    return manager->ForTarget(target, [&](TweenState& state) { manager->Kill(state, complete); });
}

int Tween::CompleteTarget(const Object* target) {
    TweenManager* manager = TweenManager::Current(false);
    if (!manager) return 0;
    return manager->ForTarget(target, [&](TweenState& state) {
        manager->Complete(state);
        if (state.complete && state.autoKill) manager->Kill(state, false);
    });
}

int Tween::PauseTarget(const Object* target) {
    TweenManager* manager = TweenManager::Current(false);
    return manager ? manager->ForTarget(target, [](TweenState& state) { state.playing = false; }) : 0;
}

int Tween::PlayTarget(const Object* target) {
    TweenManager* manager = TweenManager::Current(false);
    return manager ? manager->ForTarget(target, [](TweenState& state) { state.playing = true; }) : 0;
}

int Tween::RestartTarget(const Object* target) {
    TweenManager* manager = TweenManager::Current(false);
    return manager ? manager->ForTarget(target, [&](TweenState& state) { manager->Restart(state); }) : 0;
}

int Tween::ActiveCount() {
    TweenManager* manager = TweenManager::Current(false);
    return manager ? manager->ActiveCount() : 0;
}

}  // namespace engine
