#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

/// One clip of an Animation player and where it stands. The player refuses a time, speed or weight set here
/// that is not finite: at its next pass the field goes back to the last finite value it had.
struct AnimationState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float time = 0.0f;  ///< seconds
    float speed = 1.0f;
    float weight = 0.0f;
    bool enabled = false;  ///< playing
    WrapMode wrapMode = WrapMode::Once;

    /// The clip's length in seconds, 0 without a clip.
    float Length() const { return clip ? clip->Length() : 0.0f; }
    /// The time in clip lengths (1.5 is half-way through the second loop).
    float NormalizedTime() const { return Length() > 0.0f ? time / Length() : 0.0f; }
    /// Moves the time to a point given in clip lengths.
    void SetNormalizedTime(float t) { time = t * Length(); }
};

/// Plays named clips on its node: their curves drive the transforms of the node and of its children and
/// the component properties other modules registered with ClipTargets (the UI's alpha, colour, fill amount,
/// anchored position, size); their events send messages to the node. Evaluated in the frame's animation
/// pass on game time.
///
/// Template fields: "clips" (resource paths), "clip" (the default clip's path; added when not listed),
/// "playAutomatically" (true: the default clip starts when the player is first enabled).
class Animation : public ComponentOf<Animation> {
public:
    Animation() = default;
    /// A copy for Instantiate: the clips, their speeds and wrap modes, stopped at their start.
    Animation(const Animation& other);
    Animation& operator=(const Animation&) = delete;
    /// Leaves the animation pass.
    ~Animation() override;

    /// Reads the template fields and loads the clips they name.
    void Load(const nlohmann::json& fields);

    /// Adds a clip under a name (its own name when empty); a name used already is replaced.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    /// How many clips the player holds.
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    /// The default clip (null when there is none).
    const AnimationClip* Clip() const;
    /// The state of a clip name, null when absent.
    AnimationState* GetState(std::string_view name);
    /// The state of a clip name for reading, null when absent.
    const AnimationState* GetState(std::string_view name) const;
    /// The state at an index, in the order the clips were added (0 to GetClipCount() - 1; null outside):
    /// a walk over every state without knowing their names.
    AnimationState* GetStateAt(int index);
    /// The state at an index for reading, null outside the range.
    const AnimationState* GetStateAt(int index) const;

    /// Plays the default clip from its start, stopping the others; false when there is none.
    bool Play();
    /// Plays a clip from its start, stopping the others; false (with a warning) for an unknown name.
    bool Play(std::string_view name);
    /// Plays the clip once the ones playing now have ended (at once when nothing plays).
    void PlayQueued(std::string_view name);
    /// Fades the clip in over fadeLength seconds while the others fade out.
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    /// Stops every clip and rewinds it.
    void Stop();
    /// Stops one clip and rewinds it (an unknown name is ignored).
    void Stop(std::string_view name);
    /// True while any clip plays.
    bool IsPlaying() const;
    /// True while the named clip plays.
    bool IsPlaying(std::string_view name) const;
    /// Applies the clips' values at their current times now, without advancing.
    void Sample();

    /// Advances the playing clips by a step (the animation pass calls this with the frame's step).
    void Advance(float deltaTime);

    /// Joins the animation pass; the first time, plays the default clip when playAutomatically is set.
    void OnEnable() override;
    /// Leaves the animation pass: the clips hold where they are until enabled again.
    void OnDisable() override;

private:
    struct Binding {
        Handle<Node> node;
        Handle<Component> component;  ///< the owner of a component property
        const ClipCurve* curve = nullptr;
        ClipTarget::SetFn set = nullptr;  ///< a component property's writer, as registered at binding
    };
    struct Slot {
        AnimationState state;
        std::vector<Binding> bindings;
        bool bound = false;
        float fadeTarget = -1.0f;  ///< weight a cross-fade heads to, -1 when none
        float fadeSpeed = 0.0f;
        float soundTime = 0.0f;  ///< the last finite values of the state's fields
        float soundSpeed = 1.0f;
        float soundWeight = 0.0f;
    };
    struct Sum {
        const Binding* binding;
        float value;
        float weight;
    };

    Slot* Find(std::string_view name);
    void Bind(Slot& slot);
    void StartSlot(Slot& slot);
    void FireEvents(Slot& slot, float from, float to);
    /// Puts back the last finite time, speed and weight of a state whose field was set to NaN or infinity.
    void Settle(Slot& slot);
    void SampleSlots(bool includeStopped);

    std::vector<std::string> clipPaths_;
    std::string defaultPath_;
    bool playAutomatically_ = true;
    std::vector<Slot> states_;
    int defaultIndex_ = -1;
    std::vector<int> queue_;
    std::vector<Sum> sums_;
    std::vector<int> justEnded_;
    bool startedOnce_ = false;
};

}  // namespace engine
