#include "engine/scene/FrameLoop.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

FrameLoop* currentLoop = nullptr;
// Tolerance when comparing the physics accumulator with the fixed step, so that equal frame and fixed steps
// give exactly one physics step per frame despite rounding.
constexpr double kStepTolerance = 1e-7;

// A frame hook in the shape of a physics hook (an empty hook stays empty).
std::function<void(float)> IgnoringStep(std::function<void()> hook) {
    if (!hook) return {};
    return [hook = std::move(hook)](float) { hook(); };
}

}  // namespace

FrameLoop::FrameLoop() {
    FrameLoop* previous = currentLoop;
    currentLoop = this;
    scenes_ = std::make_unique<SceneManager>();
    routines_ = std::make_unique<RoutineScheduler>(*this);
    if (previous) currentLoop = previous;
}

FrameLoop::~FrameLoop() {
    FrameLoop* previous = currentLoop;
    currentLoop = this;
    // Teardown is a destruction pass too: a callback cannot run another one under it.
    destroying_ = true;
    // Callbacks during teardown may create nodes: repeat a few times until everything is gone.
    for (int round = 0; round < 8; ++round) {
        std::vector<Node*> roots = AllRoots();
        if (roots.empty()) break;
        for (Node* root : roots) DestroyNode(*root);
    }
    ForgetNonFinite(this);
    routines_->Clear();
    routines_.reset();
    scenes_.reset();
    currentLoop = previous == this ? nullptr : previous;
}

FrameLoop* FrameLoop::Current() {
    return currentLoop;
}

void FrameLoop::MakeCurrent() {
    currentLoop = this;
}

namespace {

/// A step length for a setter: positive and finite (an infinite one would stop the physics steps or, as
/// the longest frame, let one frame run any number of them).
bool UsableStep(float step, const FrameLoop& loop, const char* field) {
    if (!IsFinite(step)) {
        WarnNonFinite(&loop, "FrameLoop", field);
        return false;
    }
    return step > 0.0f;
}

}  // namespace

void FrameLoop::SetFixedStep(float step) {
    if (UsableStep(step, *this, "fixedStep")) fixedStep_ = step;
}

void FrameLoop::SetFrameStep(float step) {
    if (UsableStep(step, *this, "frameStep")) frameStep_ = step;
}

void FrameLoop::SetMaximumDeltaTime(float seconds) {
    if (UsableStep(seconds, *this, "maximumDeltaTime")) maximumDeltaTime_ = seconds;
}

void FrameLoop::SetTimeScale(float scale) {
    // NaN would make every clock NaN for the rest of the run, infinity every frame run physics steps
    // without end.
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Warning("Time scale {} is not a finite non-negative number; 0 is used", scale);
        scale = 0.0f;
    }
    timeScale_ = scale;
}

void FrameLoop::Step() {
    Step(frameStep_);
}

void FrameLoop::Step(float unscaledDelta) {
    MakeCurrent();
    // A NaN frame would make every clock NaN for good (no physics step and no wait would ever end
    // again): like a negative one, it lasts 0 s.
    if (!IsFinite(unscaledDelta)) {
        WarnNonFinite(this, "FrameLoop", "Step");
        unscaledDelta = 0.0f;
    }
    unscaledDelta = std::max(unscaledDelta, 0.0f);
    ++frameCount_;
    realTime_ += unscaledDelta;
    unscaledDeltaTime_ = std::min(unscaledDelta, maximumDeltaTime_);
    unscaledTime_ += unscaledDeltaTime_;
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    gameTime_ += deltaTime_;

    RunHooks(inputHooks_, deltaTime_);
    accumulator_ += deltaTime_;
    inPhysics_ = true;
    while (accumulator_ + kStepTolerance >= fixedStep_) {
        accumulator_ -= fixedStep_;
        ++physicsSteps_;
        RunStarts();
        RunList(kFixedList, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        RunHooks(physicsHooks_, fixedStep_);
        routines_->RunPhysicsPass();
    }
    accumulator_ = std::max(accumulator_, 0.0);
    inPhysics_ = false;

    RunStarts();
    RunList(kUpdateList, "Update", [](Component& c) { c.Update(); });
    RunHooks(pollHooks_, deltaTime_);
    routines_->RunFramePass();
    RunPhase(FramePhase::Animation);
    RunList(kLateList, "LateUpdate", [](Component& c) { c.LateUpdate(); });
    RunPhase(FramePhase::IK);
    RunPhase(FramePhase::Camera);
    RunPhase(FramePhase::UILayout);
    ++endOfFramePasses_;
    routines_->RunEndOfFramePass();
    RunDestruction();
    scenes_->RemoveUnloaded();
}

FrameLoop::HookId FrameLoop::AddHook(HookList& list, std::function<void(float)> run) {
    auto hook = std::make_shared<Hook>();
    hook->id = nextHook_++;
    hook->run = std::move(run);
    list.push_back(hook);
    return hook->id;
}

FrameLoop::HookId FrameLoop::AddInputHook(std::function<void()> hook) {
    return AddHook(inputHooks_, IgnoringStep(std::move(hook)));
}

FrameLoop::HookId FrameLoop::AddPhysicsHook(std::function<void(float)> hook) {
    return AddHook(physicsHooks_, std::move(hook));
}

FrameLoop::HookId FrameLoop::AddPollHook(std::function<void()> hook) {
    return AddHook(pollHooks_, IgnoringStep(std::move(hook)));
}

FrameLoop::HookId FrameLoop::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    int index = static_cast<int>(phase);
    ENGINE_CHECK_V(index >= 0 && index < kPhaseCount, 0, "AddPhaseHook: no frame phase {}", index);
    static constexpr const char* kNames[kPhaseCount] = {"Animation", "IK", "Camera", "UILayout"};
    ENGINE_CHECK_V(static_cast<bool>(hook), 0, "AddPhaseHook: empty hook for the {} phase", kNames[index]);
    return AddHook(phaseHooks_[index], IgnoringStep(std::move(hook)));
}

void FrameLoop::RunPhase(FramePhase phase) {
    HookList& hooks = phaseHooks_[static_cast<int>(phase)];
    if (!hooks.empty()) RunHooks(hooks, deltaTime_);
}

void FrameLoop::RemoveHook(HookId id) {
    auto remove = [id](HookList& list) {
        for (auto& hook : list) {
            if (hook->id == id) hook->id = 0;  // removed after the current run
        }
    };
    for (HookList* list : {&inputHooks_, &physicsHooks_, &pollHooks_}) remove(*list);
    for (HookList& list : phaseHooks_) remove(list);
}

void FrameLoop::RunHooks(HookList& hooks, float step) {
    for (size_t i = 0; i < hooks.size(); ++i) {
        std::shared_ptr<Hook> hook = hooks[i];  // kept alive while it runs, even if the list grows
        if (hook->id != 0 && hook->run) hook->run(step);
    }
    std::erase_if(hooks, [](const auto& hook) { return hook->id == 0; });
}

void FrameLoop::AddTo(ListKind kind, Component& component) {
    if (component.slots_[kind] != -1) return;
    CallbackList& list = lists_[kind];
    uintptr_t entry = reinterpret_cast<uintptr_t>(&component);
    if (kind == kStartList) {
        component.slots_[kind] = static_cast<int>(list.items.size());
        list.items.push_back(entry);
    } else {
        component.slots_[kind] = -2 - static_cast<int>(list.pending.size());
        list.pending.push_back(&component);
    }
    ++list.live;
}

void FrameLoop::RemoveFrom(ListKind kind, Component& component) {
    int slot = component.slots_[kind];
    if (slot == -1) return;
    CallbackList& list = lists_[kind];
    if (slot >= 0) {
        list.items[slot] = 0;
        list.holes = true;
    } else {
        list.pending[-2 - slot] = nullptr;
    }
    component.slots_[kind] = -1;
    --list.live;
}

// Puts the components enabled since the last pass into their places, by the order they were added in.
// Merging from the back needs no buffer beyond the list's own capacity, so a steady frame allocates nothing.
void FrameLoop::Merge(ListKind kind) {
    CallbackList& list = lists_[kind];
    if (list.pending.empty()) return;
    std::erase(list.pending, nullptr);
    auto before = [](const Component* a, const Component* b) { return a->sequence_ < b->sequence_; };
    std::sort(list.pending.begin(), list.pending.end(), before);
    Close(kind);
    size_t from = list.items.size();
    size_t at = from + list.pending.size();
    list.items.resize(at);
    for (size_t next = list.pending.size(); next > 0;) {
        Component* waiting = list.pending[next - 1];
        if (from > 0 && before(waiting, EntryComponent(list.items[from - 1]))) {
            list.items[--at] = list.items[--from];
        } else {
            uintptr_t entry = reinterpret_cast<uintptr_t>(waiting);
            list.items[--at] = waiting->started_ ? entry : entry | kNotStarted;
            --next;
        }
    }
    for (size_t i = from; i < list.items.size(); ++i) {
        EntryComponent(list.items[i])->slots_[kind] = static_cast<int>(i);
    }
    list.pending.clear();
}

void FrameLoop::Close(ListKind kind) {
    CallbackList& list = lists_[kind];
    if (!list.holes) return;
    size_t kept = 0;
    for (uintptr_t entry : list.items) {
        if (!entry) continue;
        EntryComponent(entry)->slots_[kind] = static_cast<int>(kept);
        list.items[kept++] = entry;
    }
    list.items.resize(kept);
    list.holes = false;
}

// The frame lists hold a component before its Start has run but skip it until then (one still waiting to
// be merged takes its mark when it is merged).
void FrameLoop::MarkStarted(Component& component) {
    component.started_ = true;
    for (ListKind kind : {kFixedList, kUpdateList, kLateList}) {
        if (component.slots_[kind] >= 0) lists_[kind].items[component.slots_[kind]] &= ~kNotStarted;
    }
}

void FrameLoop::RunStarts() {
    CallbackList& list = lists_[kStartList];
    if (list.items.empty()) return;
    // Start may enable further components: the list may grow while it is read.
    for (size_t i = 0; i < list.items.size(); ++i) {
        Component* component = EntryComponent(list.items[i]);
        if (!component) continue;
        list.items[i] = 0;
        component->slots_[kStartList] = -1;
        if (component->onEnabled_ && !component->started_) {
            MarkStarted(*component);
            Guard(*component, "Start", [component] { component->Start(); });
        }
    }
    list.items.clear();
    list.live = 0;
    list.holes = false;
}

// The hot loop of the frame: one virtual call per listed component, the exception guard around the whole
// pass rather than each call (a throw is logged and the pass goes on with the next component).
template <typename Call>
void FrameLoop::RunList(ListKind kind, const char* what, Call call) {
    Merge(kind);
    CallbackList& list = lists_[kind];
    // Components added during the pass wait for the next one (they have not started yet).
    const size_t count = list.items.size();
    size_t i = 0;
    while (i < count) {
        Component* current = nullptr;
        try {
            for (; i < count; ++i) {
                uintptr_t entry = list.items[i];  // re-read: a callback may grow the list
                if (entry == 0 || (entry & kNotStarted)) continue;
                current = EntryComponent(entry);
                call(*current);
            }
        } catch (...) {
            LogException(*current, what);
            ++i;
        }
    }
    Close(kind);
}

void FrameLoop::Refresh(Component& component) {
    Node* node = component.node_;
    auto live = [&] {
        return node && node->scene_ && !node->scene_->IsLoading() && node->activeInHierarchy_ &&
               !node->dying_ && !component.dying_ && component.node_ == node;
    };
    if (live() && !component.awoken_) {
        component.awoken_ = true;
        Guard(component, "Awake", [&] { component.Awake(); });
    }
    bool want = live() && component.enabled_;
    if (want == component.onEnabled_) return;
    component.onEnabled_ = want;
    if (want) {
        unsigned mask = component.CallbackMask();
        if (!(mask & kCallbackStart)) component.started_ = true;  // nothing to wait for
        if (mask & kCallbackFixedUpdate) AddTo(kFixedList, component);
        if (mask & kCallbackUpdate) AddTo(kUpdateList, component);
        if (mask & kCallbackLateUpdate) AddTo(kLateList, component);
        if (!component.started_) AddTo(kStartList, component);
        Guard(component, "OnEnable", [&] { component.OnEnable(); });
    } else {
        for (int kind = 0; kind < 4; ++kind) RemoveFrom(static_cast<ListKind>(kind), component);
        Guard(component, "OnDisable", [&] { component.OnDisable(); });
    }
}

void FrameLoop::RefreshTree(Node& node) {
    for (size_t i = 0; i < node.components_.size(); ++i) Refresh(*node.components_[i]);
    // A callback may move a child away (or elsewhere among its siblings): go on from where it was, so
    // that no sibling is skipped.
    auto& children = node.children_;
    for (size_t i = 0; i < children.size();) {
        Node* child = children[i].get();
        RefreshTree(*child);
        if (i < children.size() && children[i].get() == child) {
            ++i;
        } else {
            auto moved = std::find_if(children.begin(), children.end(),
                                      [child](const auto& c) { return c.get() == child; });
            if (moved != children.end()) i = static_cast<size_t>(moved - children.begin()) + 1;
        }
    }
}

void FrameLoop::StopTreeRoutines(Node& node) {
    for (auto& component : node.components_) routines_->StopAll(component.get());
    for (auto& child : node.children_) StopTreeRoutines(*child);
}

void FrameLoop::Forget(Component& component) {
    for (int kind = 0; kind < 4; ++kind) RemoveFrom(static_cast<ListKind>(kind), component);
    if (routines_) routines_->StopAll(&component, true);
}

void FrameLoop::QueueDestroy(Object* object, float delaySeconds) {
    if (!object || object->dying_) return;
    if (delaySeconds > 0.0f) {
        delayed_.push_back({object->Identity(), gameTime_ + delaySeconds});
        return;
    }
    if (object->destroyPending_) return;
    object->destroyPending_ = true;
    destroyQueue_.push_back(object->Identity());
}

void FrameLoop::RunDestruction() {
    // The running pass goes on until nothing is queued, so what a callback destroys is taken care of;
    // a pass under it would destroy objects the running one is still in the middle of.
    ENGINE_CHECK(!destroying_,
                 "RunDestruction: already destroying (called from a destruction callback); the running "
                 "pass destroys what is queued");
    destroying_ = true;
    if (!delayed_.empty()) {
        for (auto& delayed : delayed_) {
            Object* object = Object::Resolve(delayed.object);
            if (object && delayed.due <= gameTime_ + kStepTolerance) {
                QueueDestroy(object, 0.0f);
                delayed.object = {};
            } else if (!object) {
                delayed.object = {};
            }
        }
        std::erase_if(delayed_, [](const Delayed& d) { return d.object == ObjectId{}; });
    }
    // OnDestroy may destroy more: repeat until nothing is queued.
    while (!destroyQueue_.empty()) {
        destroyBatch_.swap(destroyQueue_);
        for (ObjectId id : destroyBatch_) {
            if (Object* object = Object::Resolve(id)) DestroyNow(object);
        }
        destroyBatch_.clear();
    }
    destroying_ = false;
    routines_->Collect();
}

void FrameLoop::DestroyNow(Object* object) {
    if (auto* node = dynamic_cast<Node*>(object)) {
        DestroyNode(*node);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        DestroyComponent(*component);
    }
}

void FrameLoop::DestroyNode(Node& node) {
    ObjectId self = node.Identity();
    node.SetDying(true);
    RefreshTree(node);  // OnDisable for the whole subtree
    if (!Object::Resolve(self)) return;
    StopTreeRoutines(node);
    // OnDestroy, parents before children; by index since callbacks may change the tree.
    std::vector<ObjectId> order;
    auto collect = [&](auto& recurse, Node& at) -> void {
        for (auto& component : at.components_) {
            if (component->awoken_) order.push_back(component->Identity());
        }
        for (auto& child : at.children_) recurse(recurse, *child);
    };
    collect(collect, node);
    for (ObjectId entry : order) {
        auto* component = static_cast<Component*>(Object::Resolve(entry));
        // Skips what was moved out of the subtree meanwhile: it is no longer being destroyed.
        if (component && component->dying_) {
            component->awoken_ = false;
            Guard(*component, "OnDestroy", [component] { component->OnDestroy(); });
        }
    }
    if (!Object::Resolve(self)) return;
    std::unique_ptr<Node> owned = node.ReleaseFromOwner();
    owned.reset();
}

void FrameLoop::DestroyComponent(Component& component) {
    ObjectId self = component.Identity();
    component.dying_ = true;
    Refresh(component);
    routines_->StopAll(&component, true);
    if (Object::Resolve(self) && component.awoken_) {
        component.awoken_ = false;
        Guard(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
    if (!Object::Resolve(self)) return;
    Node* node = component.node_;
    if (!node) return;
    auto& list = node->components_;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (found == list.end()) return;
    list.erase(found);
    node->contactCallbacks_ = 0;
    for (const auto& rest : list)
        node->contactCallbacks_ |= rest->CallbackMask() & (kCallbackTrigger | kCallbackCollision);
}

// The roots of every scene, unloading ones included, then of the persistent scene.
std::vector<Node*> FrameLoop::AllRoots() const {
    std::vector<Node*> roots;
    for (Scene* scene : scenes_->Scenes()) {
        for (Node* root : scene->RootNodes()) roots.push_back(root);
    }
    for (Node* root : scenes_->PersistentScene()->RootNodes()) roots.push_back(root);
    return roots;
}

void FrameLoop::BroadcastAll(const std::function<void(Component&)>& call) {
    std::vector<ObjectId> targets;
    auto collect = [&](auto& self, Node& node) -> void {
        for (auto& component : node.components_) {
            if (component->onEnabled_) targets.push_back(component->Identity());
        }
        for (auto& child : node.children_) self(self, *child);
    };
    for (Node* root : AllRoots()) collect(collect, *root);
    for (ObjectId id : targets) {
        if (auto* component = static_cast<Component*>(Object::Resolve(id))) call(*component);
    }
}

void FrameLoop::SendApplicationPause(bool paused) {
    BroadcastAll(
        [&](Component& c) { Guard(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}

void FrameLoop::SendApplicationFocus(bool focused) {
    BroadcastAll(
        [&](Component& c) { Guard(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); }); });
}

void FrameLoop::SendApplicationQuit() {
    BroadcastAll([&](Component& c) { Guard(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
}

int FrameLoop::UpdateListSize() const {
    return lists_[kUpdateList].live;
}

int FrameLoop::FixedUpdateListSize() const {
    return lists_[kFixedList].live;
}

int FrameLoop::LateUpdateListSize() const {
    return lists_[kLateList].live;
}

void FrameLoop::LogException(Component& component, const char* what) {
    std::string type = Component::TypeName(typeid(component).name());
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("{} of {} on '{}' failed: {}", what, type, component.Name(), e.what());
    } catch (...) {
        Log::Error("{} of {} on '{}' failed with an unknown exception", what, type, component.Name());
    }
}

}  // namespace engine
