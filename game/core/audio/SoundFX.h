#pragma once

#include <string>

#include "engine/audio/AudioClip.h"

namespace game {

/// A short effect sound: a clip, or the resource name to load it from.
class SoundFX {
public:
    SoundFX() = default;
    /// An effect of the clip, with no name to load it by.
    explicit SoundFX(engine::AudioClipPtr clip) : clip(std::move(clip)) {}

    /// Resource name of the clip.
    std::string clipName;
    /// The clip, once set or loaded.
    engine::AudioClipPtr clip;

    /// The clip.
    const engine::AudioClipPtr& Clip() const { return clip; }
    /// Loads the clip by `clipName` through the effect manager, when a name is set.
    void Initialize();
    /// Plays on a free channel of the effect manager.
    void Play();
    /// Stops the channel playing this clip.
    void Stop();
};

}  // namespace game
