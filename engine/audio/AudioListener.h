#pragma once

#include "engine/scene/Component.h"

namespace engine {

/// Where sound is heard from (usually on the camera's node), and the global controls of the current
/// frame loop's audio: pause (every source holds still and is silent) and volume (applied to every
/// source). The controls work with or without a listener component.
class AudioListener : public ComponentOf<AudioListener> {
public:
    /// True while all audio is paused.
    static bool IsPaused();
    /// Pauses or resumes all audio.
    static void SetPaused(bool paused);
    /// The global volume, 0..1.
    static float Volume();
    /// Sets the global volume (clamped to 0..1; negative or NaN: warning).
    static void SetVolume(float volume);
};

}  // namespace engine
