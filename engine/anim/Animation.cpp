/*
 * Plays clips on a node and the nodes their curves name, blending clips that overlap. Each clip
 * has a slot with its playback state, the last finite values of that state and its bindings to
 * nodes and components. Advance checks the state, moves times and fades, fires events, samples,
 * then stops ended clips and may start a queued one. Sampling adds up weighted curve values per
 * property in sums_ and writes each average once. The component joins the animation system when
 * enabled and leaves it when disabled or destroyed.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

/// Writes a value to a property of the node itself.
void WriteNode(Node& node, ClipProperty property, float value) {
    switch (property) {
        case ClipProperty::LocalPositionX:
        case ClipProperty::LocalPositionY:
        case ClipProperty::LocalPositionZ: {
            glm::vec3 p = node.LocalPosition();
            // The subtraction gives the axis index 0, 1 or 2, so the enum must keep X, Y and Z
            // next to each other and in this order. Scale and Euler below rely on the same.
            p[static_cast<int>(property) - static_cast<int>(ClipProperty::LocalPositionX)] = value;
            node.SetLocalPosition(p);
            break;
        }
        case ClipProperty::LocalScaleX:
        case ClipProperty::LocalScaleY:
        case ClipProperty::LocalScaleZ: {
            glm::vec3 s = node.LocalScale();
            s[static_cast<int>(property) - static_cast<int>(ClipProperty::LocalScaleX)] = value;
            node.SetLocalScale(s);
            break;
        }
        case ClipProperty::LocalEulerX:
        case ClipProperty::LocalEulerY:
        case ClipProperty::LocalEulerZ: {
            // A single angle cannot be set on the rotation itself, so it is turned into Euler
            // angles, one is replaced and the rotation is rebuilt. The other two angles are
            // whatever ToEuler gives back.
            glm::vec3 e = Quat::ToEuler(node.LocalRotation());
            e[static_cast<int>(property) - static_cast<int>(ClipProperty::LocalEulerX)] = value;
            node.SetLocalRotation(Quat::Euler(e));
            break;
        }
        case ClipProperty::Active:
            // The value may be a blend: two clips of equal weight with 1 and 0 give 0.5, which
            // counts as inactive.
            node.SetActive(value > 0.5f);
            break;
        // Component values go through the binding's setter in SampleSlots instead.
        case ClipProperty::Component:
            break;
    }
}

/// True when two curves drive the same property (on whichever node).
bool SameProperty(const ClipCurve& a, const ClipCurve& b) {
    return a.property == b.property && a.target == b.target;
}

/// The time a clip is sampled at for a playback time, by its wrap mode.
float WrappedTime(float time, float length, WrapMode mode) {
    // Written as a negated test so that a NaN length is caught too; a zero length would divide by
    // zero below.
    if (!(length > 0.0f)) return 0.0f;
    switch (mode) {
        case WrapMode::Loop:
            // Using floor also brings negative times, from playing backwards, into the clip:
            // length 2 and time -0.5 give -0.5 + 2 = 1.5.
            return time - std::floor(time / length) * length;
        case WrapMode::PingPong: {
            // One cycle is there and back, twice the length. With length 2, time 3 is on the way
            // back and samples at 4 - 3 = 1; time 5 starts the next cycle and also samples at 1.
            const float cycle = time - std::floor(time / (2.0f * length)) * 2.0f * length;
            return cycle <= length ? cycle : 2.0f * length - cycle;
        }
        case WrapMode::Once:
        case WrapMode::ClampForever:
            return std::clamp(time, 0.0f, length);
    }
    return time;
}

}  // namespace

Animation::Animation(const Animation& other)
    : ComponentOf<Animation>(other),
      clipPaths_(other.clipPaths_),
      defaultPath_(other.defaultPath_),
      playAutomatically_(other.playAutomatically_),
      defaultIndex_(other.defaultIndex_) {
    // Copies what can be played, not the playback itself: time, weight, fades and the queue start
    // fresh. Bindings are left out because they point at the other component's nodes; the copy
    // makes its own when a clip starts.
    for (const Slot& slot : other.states_) {
        Slot copy;
        copy.state.name = slot.state.name;
        copy.state.clip = slot.state.clip;
        copy.state.speed = slot.state.speed;
        copy.state.wrapMode = slot.state.wrapMode;
        // Settle falls back to this speed if the copied one is not finite.
        copy.soundSpeed = slot.soundSpeed;
        states_.push_back(std::move(copy));
    }
}

Animation::~Animation() {
    if (auto* system = AnimationSystem::Current(false)) system->Remove(*this);
    ForgetNonFinite(this);
}

void Animation::Load(const nlohmann::json& fields) {
    if (FieldReader::Read(fields, "clips", clipPaths_)) {
        for (const std::string& path : clipPaths_) {
            if (auto clip = AnimationClip::Load(path)) AddClip(clip);
        }
    }
    if (FieldReader::Read(fields, "clip", defaultPath_) && !defaultPath_.empty()) {
        if (auto clip = AnimationClip::Load(defaultPath_)) {
            if (!Find(clip->Name())) AddClip(clip);
            // The default is matched by clip object, not by name. If a slot of that name holds a
            // different clip object, that slot is neither replaced nor made the default here.
            for (size_t i = 0; i < states_.size(); ++i) {
                if (states_[i].state.clip == clip) defaultIndex_ = static_cast<int>(i);
            }
        }
    }
    FieldReader::Read(fields, "playAutomatically", playAutomatically_);
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->Name();
    Slot* slot = Find(name);
    if (!slot) {
        // Growing states_ can move the slots, so pointers obtained earlier from GetState or
        // GetStateAt must not be used after a new clip is added.
        states_.emplace_back();
        slot = &states_.back();
    }
    slot->state = AnimationState{};
    slot->state.name = std::move(name);
    slot->state.wrapMode = clip->Wrap();
    slot->state.clip = std::move(clip);
    // Old bindings point at curves of the replaced clip, so they must go before the slot is
    // sampled again.
    slot->bound = false;
    slot->bindings.clear();
    // The first clip added becomes the default unless one is already set; Load may then choose
    // another.
    if (defaultIndex_ < 0) defaultIndex_ = static_cast<int>(slot - states_.data());
}

const AnimationClip* Animation::Clip() const {
    return defaultIndex_ >= 0 ? states_[static_cast<size_t>(defaultIndex_)].state.clip.get() : nullptr;
}

Animation::Slot* Animation::Find(std::string_view name) {
    for (Slot& slot : states_) {
        if (slot.state.name == name) return &slot;
    }
    return nullptr;
}

AnimationState* Animation::GetState(std::string_view name) {
    Slot* slot = Find(name);
    return slot ? &slot->state : nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
    return const_cast<Animation*>(this)->GetState(name);
}

AnimationState* Animation::GetStateAt(int index) {
    if (index < 0 || index >= GetClipCount()) return nullptr;
    return &states_[static_cast<size_t>(index)].state;
}

const AnimationState* Animation::GetStateAt(int index) const {
    return const_cast<Animation*>(this)->GetStateAt(index);
}

void Animation::Bind(Slot& slot) {
    // Targets are searched for once per clip, which also keeps the warning below from repeating. A
    // node that appears under the path later is not picked up until AddClip resets the slot.
    if (slot.bound) return;
    slot.bound = true;
    slot.bindings.clear();
    Node* node = GetNode();
    if (!node || !slot.state.clip) return;
    for (const ClipCurve& curve : slot.state.clip->Curves()) {
        Node* target = curve.path.empty() ? node : node->Find(curve.path, true);
        Component* owner = target && curve.target ? curve.target->find(*target) : nullptr;
        if (!target || (curve.target && !owner)) {
            Log::Warning("Animation on '{}': clip '{}' drives '{}', which is not there", Name(),
                         slot.state.name, curve.path.empty() ? std::string("(self)") : curve.path);
            continue;
        }
        // The curve pointer is good for as long as the slot holds the clip. A null setter marks a
        // property of the node itself, which SampleSlots writes through WriteNode.
        slot.bindings.push_back(Binding{target, owner, &curve, curve.target ? curve.target->set : nullptr});
    }
}

// Starts at time zero and full weight, even if the clip was already playing. A negative fade
// target means no fade is running.
void Animation::StartSlot(Slot& slot) {
    Bind(slot);
    slot.state.time = 0.0f;
    slot.state.enabled = true;
    slot.state.weight = 1.0f;
    slot.fadeTarget = -1.0f;
}

bool Animation::Play() {
    if (defaultIndex_ < 0) return false;
    return Play(states_[static_cast<size_t>(defaultIndex_)].state.name);
}

bool Animation::Play(std::string_view name) {
    Slot* target = Find(name);
    if (!target) {
        Log::Warning("Animation on '{}': no clip '{}' to play", Name(), name);
        return false;
    }
    // The other clips are cut off at once, without a fade, and waiting clips are dropped with
    // them.
    for (Slot& slot : states_) {
        if (&slot != target) {
            slot.state.enabled = false;
            slot.state.time = 0.0f;
            slot.fadeTarget = -1.0f;
        }
    }
    queue_.clear();
    StartSlot(*target);
    return true;
}

void Animation::PlayQueued(std::string_view name) {
    Slot* target = Find(name);
    if (!target) {
        Log::Warning("Animation on '{}': no clip '{}' to queue", Name(), name);
        return;
    }
    if (!IsPlaying()) {
        StartSlot(*target);
        return;
    }
    // Stored as an index because a later AddClip may move the slots. Advance takes the entry when
    // a Once clip ends and nothing else is enabled, so a looping clip holds the queue back.
    queue_.push_back(static_cast<int>(target - states_.data()));
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
    Slot* target = Find(name);
    if (!target) {
        Log::Warning("Animation on '{}': no clip '{}' to cross-fade into", Name(), name);
        return;
    }
    // Zero, negative or NaN gives no usable fade rate, and an infinite length gives a rate of 0,
    // so the fade would not move. These cases switch at once.
    if (!(fadeLength > 0.0f) || !IsFinite(fadeLength)) {
        Play(name);
        return;
    }
    for (Slot& slot : states_) {
        if (&slot == target || !slot.state.enabled) continue;
        slot.fadeTarget = 0.0f;
        // The rate is weight per second: a fade length of 0.5 gives 2, so a tick of 0.1 seconds
        // changes the weight by 0.2. A clip already at weight 0.5 is therefore gone in half the
        // fade length.
        slot.fadeSpeed = 1.0f / fadeLength;
    }
    // A clip that is already enabled, perhaps on its way out, keeps its time and weight and rises
    // from there, which avoids a jump.
    if (!target->state.enabled) {
        Bind(*target);
        target->state.enabled = true;
        target->state.time = 0.0f;
        target->state.weight = 0.0f;
    }
    target->fadeTarget = 1.0f;
    target->fadeSpeed = 1.0f / fadeLength;
}

void Animation::Stop() {
    for (Slot& slot : states_) {
        slot.state.enabled = false;
        slot.state.time = 0.0f;
        slot.fadeTarget = -1.0f;
    }
    queue_.clear();
}

// Leaves the queue and the other clips alone. Nothing is sampled on a stop, so driven properties
// keep the values last written.
void Animation::Stop(std::string_view name) {
    if (Slot* slot = Find(name)) {
        slot->state.enabled = false;
        slot->state.time = 0.0f;
        slot->fadeTarget = -1.0f;
    }
}

bool Animation::IsPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const Slot& slot) { return slot.state.enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* state = GetState(name);
    return state && state->enabled;
}

void Animation::FireEvents(Slot& slot, float from, float to) {
    const AnimationClip* clip = slot.state.clip.get();
    if (!clip || !GetNode()) return;
    const bool repeats = slot.state.wrapMode == WrapMode::Loop || slot.state.wrapMode == WrapMode::PingPong;
    SendAnimationEvents(*GetNode(), clip->Events(), from, to, clip->Length(), repeats);
}

// Callers can change the state through the pointer from GetState. A finite value becomes the new
// fallback; any other is replaced by the last finite one, so that it does not spread into times,
// weights and sampled values.
void Animation::Settle(Slot& slot) {
    AnimationState& state = slot.state;
    if (!AssignFinite(slot.soundTime, state.time, this, "AnimationState", "time"))
        state.time = slot.soundTime;
    if (!AssignFinite(slot.soundSpeed, state.speed, this, "AnimationState", "speed"))
        state.speed = slot.soundSpeed;
    if (!AssignFinite(slot.soundWeight, state.weight, this, "AnimationState", "weight"))
        state.weight = slot.soundWeight;
}

void Animation::SampleSlots(bool includeEnded) {
    // Sums first and writes afterwards, so clips sharing a property do not overwrite each other.
    // Values 2 and 6 at weights 0.25 and 0.75 add up to 5 over a total weight of 1, giving 5.
    // Dividing by the total also means that a clip alone on a property writes its full value at
    // any positive weight.
    sums_.clear();
    auto add = [&](Slot& slot) {
        // Skips zero, negative and NaN weights, so the total that divides the sum below is above
        // zero.
        if (!(slot.state.weight > 0.0f) || !slot.state.clip) return;
        const float t = WrappedTime(slot.state.time, slot.state.Length(), slot.state.wrapMode);
        for (const Binding& binding : slot.bindings) {
            const float value = binding.curve->curve.Evaluate(t);
            auto same = std::find_if(sums_.begin(), sums_.end(), [&](const Sum& sum) {
                return sum.binding->node == binding.node && SameProperty(*sum.binding->curve, *binding.curve);
            });
            if (same == sums_.end()) {
                // The sum keeps a pointer into the slot's bindings, so these must stay unchanged
                // until the values are written.
                sums_.push_back(Sum{&binding, value * slot.state.weight, slot.state.weight});
            } else {
                same->value += value * slot.state.weight;
                same->weight += slot.state.weight;
            }
        }
    };
    for (Slot& slot : states_) {
        if (slot.state.enabled) add(slot);
    }
    if (includeEnded) {
        for (int index : justEnded_) add(states_[static_cast<size_t>(index)]);
    }
    for (const Sum& sum : sums_) {
        // Node and component are looked up again at the time of writing, as either may have gone
        // since the clip was bound.
        Node* node = sum.binding->node.Get();
        if (!node) continue;
        Component* component = sum.binding->component.Get();
        if (sum.binding->set && !component) continue;
        // Keys far out (steep tangents, values near the float's end) can overflow: the property keeps its
        // value.
        const float value = sum.value / sum.weight;
        if (!IsFinite(value)) {
            const std::string& path = sum.binding->curve->path;
            WarnNonFinite(this, "Animation",
                          path.empty() ? std::string_view("(self)") : std::string_view(path));
            continue;
        }
        if (sum.binding->set) {
            sum.binding->set(*component, value);
        } else {
            WriteNode(*node, sum.binding->curve->property, value);
        }
    }
}

// Applies the current state without moving time, advancing fades or firing events.
void Animation::Sample() {
    for (Slot& slot : states_) {
        Settle(slot);
        // A slot may have been enabled directly through its state, without StartSlot, and so have
        // no bindings yet.
        if (slot.state.enabled) Bind(slot);
    }
    justEnded_.clear();
    SampleSlots(false);
}

void Animation::Advance(float deltaTime) {
    // A bad or negative step counts as zero: times stand still, but the clips are still sampled.
    if (!IsFinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;
    justEnded_.clear();
    bool anyPlaying = false;
    for (size_t i = 0; i < states_.size(); ++i) {
        Slot& slot = states_[i];
        Settle(slot);
        if (!slot.state.enabled) continue;
        const float from = slot.state.time;
        const float to = from + deltaTime * slot.state.speed;
        // A speed near the float's end can carry the time past it: the clip then holds where it is.
        if (AssignFinite(slot.state.time, to, this, "AnimationState", "time")) slot.soundTime = to;
        if (slot.fadeTarget >= 0.0f) {
            const float step = slot.fadeSpeed * deltaTime;
            // The clamp lands exactly on the target, which the equality test below needs: from 0.9
            // towards 1 with a step of 0.2, min(1, 1.1) gives 1.
            slot.state.weight = slot.state.weight < slot.fadeTarget
                                    ? std::min(slot.fadeTarget, slot.state.weight + step)
                                    : std::max(slot.fadeTarget, slot.state.weight - step);
            if (slot.state.weight == slot.fadeTarget) {
                // A clip faded out to zero is stopped and rewound; one that reached full weight
                // plays on with its fade cleared.
                if (slot.fadeTarget <= 0.0f) {
                    slot.state.enabled = false;
                    slot.state.time = 0.0f;
                }
                slot.fadeTarget = -1.0f;
            }
        }
        FireEvents(slot, from, states_[i].state.time);
        // An event handler may have stopped clips or added new ones, which can move states_, so
        // the slot is fetched again by index.
        Slot& now = states_[i];
        // With length 2, a step from 1.95 to 2.05 ends the clip and sets its time to 2.
        // ClampForever does not end here: it stays enabled and keeps sampling its last frame.
        if (now.state.enabled && now.state.wrapMode == WrapMode::Once &&
            now.state.time >= now.state.Length()) {
            // The last frame is shown, then the clip stops and rewinds.
            now.state.time = now.state.Length();
            justEnded_.push_back(static_cast<int>(i));
        }
        anyPlaying = anyPlaying || now.state.enabled;
    }
    (void)anyPlaying;
    SampleSlots(false);
    // Ended clips: their last values are written above (still enabled), then they stop.
    for (int index : justEnded_) {
        Slot& slot = states_[static_cast<size_t>(index)];
        slot.state.enabled = false;
        slot.state.time = 0.0f;
    }
    // The queued clip starts at time zero, without the time by which the last one overran, and is
    // first shown by the next sampling.
    if (!justEnded_.empty() && !IsPlaying() && !queue_.empty()) {
        const int next = queue_.front();
        queue_.erase(queue_.begin());
        StartSlot(states_[static_cast<size_t>(next)]);
    }
    justEnded_.clear();
}

void Animation::OnEnable() {
    if (auto* system = AnimationSystem::Current(true)) system->Add(*this);
    // Automatic play happens on the first enable alone. Disabling leaves the slots as they are, so
    // enabling again goes on from where the clips stood.
    if (!startedOnce_) {
        startedOnce_ = true;
        if (playAutomatically_) Play();
    }
}

void Animation::OnDisable() {
    if (auto* system = AnimationSystem::Current(false)) system->Remove(*this);
}

}  // namespace engine
